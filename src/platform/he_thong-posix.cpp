/*
 * Builds error texts from errno and closes descriptors; dong releases the number before close, so
 * even a failed close is not tried again.
 */
#include <unistd.h>

#include <cstring>

#include "platform/he_thong_posix.h"

namespace platform::posix {

std::string moTaLoi(int so) { return std::strerror(so); }

Loi loiHeThong(const std::string& viec, const std::string& doiTuong, int so) {
  return Loi(viec + " " + doiTuong + ": " + moTaLoi(so), so);
}

Fd& Fd::operator=(Fd&& o) noexcept {
  // o is emptied before the old descriptor closes.
  if (this != &o) reset(o.release());
  return *this;
}

int Fd::release() {
  int f = fd_;
  fd_ = -1;
  return f;
}

void Fd::reset(int fd) {
  (void)dong();
  fd_ = fd;
}

bool Fd::dong() {
  if (fd_ < 0) return true;
  int f = release();
  return ::close(f) == 0;
}

}  // namespace platform::posix
