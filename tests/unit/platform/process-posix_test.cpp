#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/process.h"

namespace {

// A descriptor the process opened without close-on-exec (a library's socket,
// say) must not reach the child.
TEST(ChayChuongTrinhPosix, ChildInheritsOnlyItsStandardDescriptors) {
  int fd = ::fcntl(1, F_DUPFD, 50);
  ASSERT_GE(fd, 50);
  std::string lenh = "for f in 0 1 2 " + std::to_string(fd) +
                     "; do if [ -e /proc/self/fd/$f ]; then echo co $f; fi; done";
  KetQua<std::string> kq = platform::chayChuongTrinh("sh", {"-c", lenh});
  ::close(fd);
  EXPECT_FALSE(kq.loi) << kq.loi.text();
  EXPECT_EQ(kq.giaTri, "co 0\nco 1\nco 2\n");
}

TEST(ChayChuongTrinhPosix, SignalEndIsAFailure) {
  KetQua<std::string> kq = platform::chayChuongTrinh("sh", {"-c", "echo x; kill -9 $$"});
  EXPECT_EQ(kq.giaTri, "x\n");
  EXPECT_EQ(kq.loi.text(), "bi dung boi tin hieu 9");
}

}  // namespace
