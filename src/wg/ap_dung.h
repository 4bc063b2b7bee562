// Bringing WireGuard in line with the configuration record.
#pragma once

#include <string>

#include "platform/khoa_file.h"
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
// under cfg.mu. Each is written whole beside its place, under a temporary
// name of its own (platform::tenTamRieng), and renamed over it, so a reader
// sees the old or the new text, never a part.
KetQua<FileMayChu> ghiCauHinhMayChu();

// The lock every apply holds from writing the server files until WireGuard
// has answered, shared by every process on the data folder (the service, a
// hand-run --apdung): in the data folder, the file kFileKhoaApDung. Waits
// while another process applies.
constexpr const char* kFileKhoaApDung = "ap-dung.khoa";
KetQua<platform::KhoaFile> khoaApDung();

// True when the tunnel's service exists ("sc query"). Never fails.
bool tunnelDaCai();

// Writes the server files, then installs or synchronises the tunnel. Returns
// the message for the user (empty when the error is set). Caller must not hold
// cfg.mu; it is not held while a WireGuard tool runs.
//
// Applies take turns (see wg/lan_luot.h), also with other processes (see
// khoaApDung): the tunnel always ends on the record as it was after the last
// change whose apDung has returned. A call that arrives while another runs
// waits, and shares the result of the next run, which reads the record after
// its arrival. Each WireGuard tool runs at most kHanBuoc (wg/thoi_han.h).
KetQua<std::string> apDung();

// Removes the tunnel's service.
Loi goTunnel();
// The same for the tunnel of that name (the record's may not be loaded).
Loi goTunnel(const std::string& tenTunnel);
