// Bringing WireGuard in line with the configuration record.
#pragma once

#include <string>

#include "platform/loi.h"

struct DuongDanWG {
  std::string wireguardExe;
  std::string wgExe;
  bool coCai = false;  // wg.exe is present
};

// The fixed paths of the WireGuard tools.
DuongDanWG duongDanWG();

struct FileMayChu {
  std::string fileDayDu;   // <tunnel>.conf, with the Address line
  std::string fileRutGon;  // <tunnel>.sync.conf
};
// Writes both server files (0600, flushed) from one state of the record,
// under cfg.mu. Each is written whole beside its place and renamed over it,
// so a reader sees the old or the new text, never a part.
KetQua<FileMayChu> ghiCauHinhMayChu();

// True when the tunnel's service exists ("sc query"). Never fails.
bool tunnelDaCai();

// Writes the server files, then installs or synchronises the tunnel. Returns
// the message for the user (empty when the error is set). Caller must not hold
// cfg.mu; it is not held while a WireGuard tool runs.
//
// Applies take turns (see wg/lan_luot.h): the tunnel always ends on the
// record as it was after the last change whose apDung has returned. A call
// that arrives while another runs waits, and shares the result of the next
// run, which reads the record after its arrival.
KetQua<std::string> apDung();

// Removes the tunnel's service.
Loi goTunnel();
// The same for the tunnel of that name (the record's may not be loaded).
Loi goTunnel(const std::string& tenTunnel);
