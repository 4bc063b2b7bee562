// What the POSIX files of the seam share, mirroring he_thong_win32.h: the one
// place where an errno becomes our error text, and descriptors closed by
// their owner. Included by *-posix.cpp files only.
#pragma once

#include <cerrno>
#include <string>

#include "platform/loi.h"

namespace platform::posix {

// The system's description of an errno value.
std::string moTaLoi(int so);

// "viec doiTuong: <description>" with ma() = the errno value. Pass the value
// explicitly when anything may run between the failing call and this one.
Loi loiHeThong(const std::string& viec, const std::string& doiTuong, int so = errno);

// Owns a descriptor; closed by the destructor. A negative value means "none".
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { (void)dong(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept;

  bool hopLe() const { return fd_ >= 0; }
  int get() const { return fd_; }
  int release();
  // Closes the one held and takes fd.
  void reset(int fd = -1);
  // Closes now; false (with errno set) when close failed.
  bool dong();

 private:
  int fd_;
};

}  // namespace platform::posix
