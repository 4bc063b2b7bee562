/*
 * Finds folders through environment variables with fixed defaults, and the running executable
 * through /proc; nothing is cached.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/he_thong_posix.h"
#include "platform/paths.h"

namespace platform {

char kyTuPhanCach() { return '/'; }

std::string noiDuongDan(const std::string& a, const std::string& b) {
  // An empty a adds no slash, which would make a relative b absolute.
  if (a.empty()) return b;
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

std::string thuMucProgramData() {
  const char* v = std::getenv("ProgramData");
  if (v == nullptr || *v == '\0') return "/var/lib";
  return v;
}

KetQua<std::string> duongDanChuongTrinh() {
  std::string buf(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n < 0) return {"", Loi(posix::moTaLoi(errno), errno)};
  // readlink writes no terminator; only its count tells where the path ends.
  buf.resize(static_cast<size_t>(n));
  return {buf, Loi()};
}

std::string duongDanCaiDat() {
  const char* v = std::getenv("ProgramFiles");
  // Empty counts as unset too, giving "/opt/ZEK VPN/zekvpn".
  std::string goc = v == nullptr || *v == '\0' ? "/opt" : v;
  return noiDuongDan(noiDuongDan(goc, "ZEK VPN"), "zekvpn");
}

// Compares bytes only: "/a/b" and "/a//b" differ, and links are not resolved.
bool cungDuongDan(const std::string& a, const std::string& b) { return a == b; }

std::string thuMucWireGuard() {
  const char* v = std::getenv("ZEKVPN_WIREGUARD_DIR");
  if (v == nullptr || *v == '\0') return "/opt/WireGuard";
  return v;
}

}  // namespace platform
