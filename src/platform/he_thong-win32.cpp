/*
 * Converts texts between UTF-8 and UTF-16, words Win32 error codes and closes kernel handles. A
 * code passes through moTaLoi, whose UTF-16 text goes through hep, into the Loi that loiHeThong
 * builds. Handle::dong releases first, so a handle is not closed twice.
 */
#include <windows.h>

#include <string>

#include "platform/he_thong_win32.h"

namespace platform::win32 {

std::wstring rong(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  // The first call only counts, the second fills: the two bytes of "é" give n = 1. With an
  // explicit length no terminator is counted.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring ra(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), ra.data(), n);
  return ra;
}

std::string hep(const wchar_t* utf16, size_t n) {
  // The API rejects a length of zero, so empty input returns early.
  if (n == 0) return std::string();
  int len = static_cast<int>(n);
  int m = WideCharToMultiByte(CP_UTF8, 0, utf16, len, nullptr, 0, nullptr, nullptr);
  std::string ra(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16, len, ra.data(), m, nullptr, nullptr);
  return ra;
}

std::string hep(const std::wstring& utf16) { return hep(utf16.data(), utf16.size()); }

std::string moTaLoi(DWORD ma) {
  wchar_t* buf = nullptr;
  // Windows allocates buf, which LocalFree releases after the copy; inserts stay as they are,
  // since no arguments are given.
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, ma, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string ra = buf != nullptr ? hep(buf, n) : std::string();
  LocalFree(buf);
  // Our error texts end without a line break or a period.
  while (!ra.empty() && (ra.back() == '\r' || ra.back() == '\n' || ra.back() == ' ' ||
                         ra.back() == '\t' || ra.back() == '.')) {
    ra.pop_back();
  }
  if (ra.empty()) ra = "loi he thong " + std::to_string(ma);
  return ra;
}

Loi loiHeThong(const std::string& viec, const std::string& doiTuong, DWORD ma) {
  return Loi(viec + " " + doiTuong + ": " + moTaLoi(ma), static_cast<long>(ma));
}

Handle& Handle::operator=(Handle&& o) noexcept {
  if (this != &o) {
    (void)dong();
    h_ = o.release();
  }
  return *this;
}

HANDLE Handle::release() {
  HANDLE h = h_;
  h_ = nullptr;
  return h;
}

bool Handle::dong() {
  if (!hopLe()) return true;
  HANDLE h = release();
  return CloseHandle(h) != 0;
}

}  // namespace platform::win32
