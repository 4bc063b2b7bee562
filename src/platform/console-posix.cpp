#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/console.h"

namespace platform {

// A program started with a standard descriptor closed would hand that number
// to the next file it opens, and its output would land in that file: hold
// each closed one with /dev/null instead.
void chuanBiConsole() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int moi = ::open("/dev/null", O_RDWR);
    if (moi >= 0 && moi != fd) ::close(moi);  // the lower ones were taken first
  }
}

void inRa(const std::string& vanBan) { std::fwrite(vanBan.data(), 1, vanBan.size(), stdout); }

void inLoi(const std::string& vanBan) { std::fwrite(vanBan.data(), 1, vanBan.size(), stderr); }

}  // namespace platform
