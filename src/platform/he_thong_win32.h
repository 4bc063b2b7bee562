// What the Windows files of the seam share: UTF-8 <-> UTF-16 at the
// boundary (the core speaks UTF-8, the wide Win32 API UTF-16), the one place
// where a Win32 error code becomes our error text, and kernel handles closed
// by their owner. Included by *-win32.cpp files only.
#pragma once

#include <windows.h>

#include <string>

#include "platform/loi.h"

namespace platform::win32 {

// The data folder's access list: only SYSTEM and the Administrators group,
// with full access, inherited by every file and folder inside; "P" stops
// ProgramData's own entries (which let every user read) from flowing in.
inline constexpr wchar_t kAclBaoVe[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// UTF-8 -> UTF-16. Bytes that are not valid UTF-8 become U+FFFD.
std::wstring rong(const std::string& utf8);

// UTF-16 -> UTF-8. An unpaired surrogate becomes U+FFFD.
std::string hep(const wchar_t* utf16, size_t n);
std::string hep(const std::wstring& utf16);

// The system's description of an error code in UTF-8, without the trailing
// line break and period; "loi he thong N" when the system has none.
std::string moTaLoi(DWORD ma);

// "viec doiTuong: <description>" with ma() = the code. Pass the code
// explicitly when anything may run between the failing call and this one.
Loi loiHeThong(const std::string& viec, const std::string& doiTuong, DWORD ma = GetLastError());

// Owns a kernel handle; closed by the destructor. Both null and
// INVALID_HANDLE_VALUE mean "none", as different APIs use either.
class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  ~Handle() { (void)dong(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& o) noexcept : h_(o.release()) {}
  Handle& operator=(Handle&& o) noexcept;

  bool hopLe() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  HANDLE release();
  // Closes now; false (with GetLastError set) when CloseHandle failed.
  bool dong();

 private:
  HANDLE h_;
};

}  // namespace platform::win32
