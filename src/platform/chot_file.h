// A lock that other processes see: held on a file, so that the service and a
// program started by hand never do the same work at the same moment.
#pragma once

#include <cstdint>
#include <string>

#include "platform/loi.h"

namespace platform {

// Holds the lock of one file until it is destroyed (or the process ends,
// which the system releases for it). Two holders of the same file, in two
// processes or in one, exclude each other (POSIX: flock; Windows:
// LockFileEx on the first byte). Only the lock counts: the file stays empty
// and is left in place.
class ChotFile {
 public:
  ChotFile() = default;
  ~ChotFile() { tha(); }
  ChotFile(const ChotFile&) = delete;
  ChotFile& operator=(const ChotFile&) = delete;
  ChotFile(ChotFile&& o) noexcept : handle_(o.handle_) { o.handle_ = -1; }
  ChotFile& operator=(ChotFile&& o) noexcept {
    if (this != &o) {
      tha();
      handle_ = o.handle_;
      o.handle_ = -1;
    }
    return *this;
  }

  // Opens the file (created, owner only, when missing) and waits, without a
  // time limit, until no other holder has its lock.
  static KetQua<ChotFile> lay(const std::string& duongDan);

  bool dangGiu() const { return handle_ != -1; }
  // Releases the lock now.
  void tha();

 private:
  intptr_t handle_ = -1;  // the descriptor or HANDLE; -1 when not held
};

}  // namespace platform
