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
// Writes both server files (0600, flushed) under cfg.mu.
KetQua<FileMayChu> ghiCauHinhMayChu();

// True when the tunnel's service exists ("sc query"). Never fails.
bool tunnelDaCai();

// Writes the server files, then installs or synchronises the tunnel. Returns
// the message for the user (empty when the error is set). Caller must not hold
// cfg.mu.
KetQua<std::string> apDung();

// Removes the tunnel's service.
Loi goTunnel();
