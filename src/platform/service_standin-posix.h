// What the stand-in service manager and the stand-in service host share: the
// folder of service records and each service's status file. Only the posix
// sides include this.
//
// The folder is $ZEKVPN_SCM_DIR, else /run/zekvpn-scm for root and
// /tmp/zekvpn-scm-<uid> for others. Per service "<ten>" it holds:
//   <ten>.dich-vu      the settings (JSON), present while the service exists
//   <ten>.trang-thai   the last status report and the process id (JSON)
//   <ten>.console      the service process's standard output and error
// A process started by the stand-in carries ZEKVPN_SCM_DICH_VU=<ten>.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/service_manager.h"

namespace platform::standin {

constexpr const char* kBienDichVu = "ZEKVPN_SCM_DICH_VU";

inline std::string thuMuc() {
  const char* t = std::getenv("ZEKVPN_SCM_DIR");
  if (t != nullptr && *t != 0) return t;
  if (getuid() == 0) return "/run/zekvpn-scm";
  return "/tmp/zekvpn-scm-" + std::to_string(getuid());
}

inline std::string file(const std::string& ten, const char* duoi) {
  return thuMuc() + "/" + ten + duoi;
}

// A live process (zombies count as ended: orphans may not be reaped here).
inline bool conSong(long pid) {
  if (pid <= 0 || kill(static_cast<pid_t>(pid), 0) != 0) return false;
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string dong;
  std::getline(f, dong);
  size_t p = dong.rfind(')');
  return p == std::string::npos || p + 2 >= dong.size() || dong[p + 2] != 'Z';
}

struct TrangThaiFile {
  TrangThaiDichVu t;
  long pid = 0;
};

// The recorded status; a missing file, or a process that ended without
// reporting stopped, reads as stopped.
inline TrangThaiFile docTrangThai(const std::string& ten) {
  TrangThaiFile r;
  r.t.trangThai = dv::kDaDung;
  std::ifstream f(file(ten, ".trang-thai"));
  nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return r;
  r.t.trangThai = j.value("trang_thai", dv::kDaDung);
  r.t.dieuKhienNhan = j.value("dieu_khien_nhan", 0u);
  r.t.maThoat = j.value("ma_thoat", 0u);
  r.t.maThoatRieng = j.value("ma_thoat_rieng", 0u);
  r.pid = j.value("pid", 0L);
  if (r.t.trangThai != dv::kDaDung && !conSong(r.pid)) {
    r.t = TrangThaiDichVu();
    r.t.trangThai = dv::kDaDung;
    r.t.maThoat = 1067;  // ERROR_PROCESS_ABORTED
  }
  return r;
}

// Replaces the status file whole (temporary file and rename).
inline void ghiTrangThai(const std::string& ten, const TrangThaiDichVu& t, long pid) {
  nlohmann::json j = {{"trang_thai", t.trangThai},
                      {"dieu_khien_nhan", t.dieuKhienNhan},
                      {"ma_thoat", t.maThoat},
                      {"ma_thoat_rieng", t.maThoatRieng},
                      {"pid", pid}};
  std::string dich = file(ten, ".trang-thai");
  std::string tam = dich + ".tam" + std::to_string(getpid());
  {
    std::ofstream f(tam, std::ios::trunc);
    f << j.dump() << "\n";
  }
  std::rename(tam.c_str(), dich.c_str());
}

}  // namespace platform::standin
