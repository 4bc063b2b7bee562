#include <windows.h>

#include <string>

#include "platform/he_thong_win32.h"
#include "platform/paths.h"

namespace platform {

char kyTuPhanCach() { return '\\'; }

std::string noiDuongDan(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (a.back() == '\\' || a.back() == '/') return a + b;
  return a + "\\" + b;
}

std::string thuMucProgramData() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetEnvironmentVariableW(L"ProgramData", buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return "C:\\ProgramData";  // unset, or set to nothing
    if (n < buf.size()) return win32::hep(buf.data(), n);
    buf.resize(n);  // n is the size needed, terminator included
  }
}

KetQua<std::string> duongDanChuongTrinh() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {"", win32::loiHeThong("duong dan", "chuong trinh")};
    // A full buffer means the path was cut: try again with more room.
    if (n < buf.size()) return {win32::hep(buf.data(), n), Loi()};
    buf.resize(buf.size() * 2);
  }
}

std::string duongDanCaiDat() {
  std::wstring buf(MAX_PATH, L'\0');
  std::string goc = "C:\\Program Files";
  for (;;) {
    DWORD n = GetEnvironmentVariableW(L"ProgramFiles", buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) break;  // unset, or set to nothing
    if (n < buf.size()) {
      goc = win32::hep(buf.data(), n);
      break;
    }
    buf.resize(n);
  }
  return noiDuongDan(noiDuongDan(goc, "ZEK VPN"), "zekvpn.exe");
}

bool cungDuongDan(const std::string& a, const std::string& b) {
  std::wstring x = win32::rong(a);
  std::wstring y = win32::rong(b);
  for (std::wstring* s : {&x, &y}) {
    for (wchar_t& c : *s) {
      if (c == L'/') c = L'\\';
    }
  }
  return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                              static_cast<int>(y.size()), TRUE) == CSTR_EQUAL;
}

// Fixed: where WireGuard for Windows installs itself.
std::string thuMucWireGuard() { return "C:\\Program Files\\WireGuard"; }

}  // namespace platform
