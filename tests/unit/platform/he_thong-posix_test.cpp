// The descriptor owner and the errno text shared by the POSIX files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/he_thong_posix.h"

namespace {

bool dangMo(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int moNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(Fd, ClosesWhatItOwnsExactlyOnce) {
  int a = moNull();
  ASSERT_GE(a, 0);
  { platform::posix::Fd fd(a); }
  EXPECT_FALSE(dangMo(a));

  // Released: the caller owns it now.
  int b = moNull();
  {
    platform::posix::Fd fd(b);
    EXPECT_EQ(fd.release(), b);
    EXPECT_FALSE(fd.hopLe());
  }
  EXPECT_TRUE(dangMo(b));
  ::close(b);

  // Moved: only the new owner closes, and taking another closes the old one.
  int c = moNull(), d = moNull();
  {
    platform::posix::Fd dau(c);
    platform::posix::Fd sau(std::move(dau));
    EXPECT_FALSE(dau.hopLe());
    EXPECT_EQ(sau.get(), c);
    platform::posix::Fd khac(d);
    sau = std::move(khac);
    EXPECT_FALSE(dangMo(c));
    EXPECT_EQ(sau.get(), d);
  }
  EXPECT_FALSE(dangMo(d));

  // Closed by hand: the destructor does not close that number again, which
  // by then may belong to another file.
  int e = moNull();
  {
    platform::posix::Fd fd(e);
    EXPECT_TRUE(fd.dong());
    int f = moNull();
    EXPECT_EQ(f, e);  // the lowest free number comes back
    fd.reset();
    EXPECT_TRUE(dangMo(f));
    ::close(f);
  }
}

TEST(LoiHeThong, NamesTheStepTheObjectAndKeepsTheCode) {
  Loi loi = platform::posix::loiHeThong("mo", "/khong/co", ENOENT);
  EXPECT_EQ(loi.ma(), ENOENT);
  EXPECT_EQ(loi.text(), "mo /khong/co: " + platform::posix::moTaLoi(ENOENT));
  errno = EACCES;
  EXPECT_EQ(platform::posix::loiHeThong("ghi", "x").ma(), EACCES);
}

}  // namespace
