#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/chot_file.h"
#include "platform/he_thong_posix.h"

namespace platform {

using posix::loiHeThong;

KetQua<ChotFile> ChotFile::lay(const std::string& duongDan) {
  KetQua<ChotFile> kq;
  posix::Fd fd(::open(duongDan.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.hopLe()) {
    kq.loi = loiHeThong("mo", duongDan);
    return kq;
  }
  // flock, not fcntl: its lock belongs to this open file, so two holders in
  // one process exclude each other too, and closing another descriptor of
  // the file elsewhere in the process does not drop it.
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    kq.loi = loiHeThong("khoa", duongDan);
    return kq;
  }
  kq.giaTri.handle_ = fd.release();
  return kq;
}

void ChotFile::tha() {
  if (handle_ == -1) return;
  // Closing the only descriptor releases the lock.
  ::close(static_cast<int>(handle_));
  handle_ = -1;
}

}  // namespace platform
