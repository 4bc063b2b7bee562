#include <windows.h>

#include <string>

#include "platform/chot_file.h"
#include "platform/he_thong_win32.h"

namespace platform {

KetQua<ChotFile> ChotFile::lay(const std::string& duongDan) {
  KetQua<ChotFile> kq;
  // Others may open it too: only the byte range lock excludes.
  win32::Handle h(CreateFileW(win32::rong(duongDan).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.hopLe()) {
    kq.loi = win32::loiHeThong("mo", duongDan);
    return kq;
  }
  // Without LOCKFILE_FAIL_IMMEDIATELY the call waits for the lock. The lock
  // belongs to this handle, so two holders in one process exclude each other.
  OVERLAPPED o{};
  if (!LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &o)) {
    kq.loi = win32::loiHeThong("khoa", duongDan);
    return kq;
  }
  kq.giaTri.handle_ = reinterpret_cast<intptr_t>(h.release());
  return kq;
}

void ChotFile::tha() {
  if (handle_ == -1) return;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  OVERLAPPED o{};
  UnlockFileEx(h, 0, 1, 0, &o);
  CloseHandle(h);
  handle_ = -1;
}

}  // namespace platform
