// The log file's permission bits, where the platform has them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dich_vu/dich_vu.h"
#include "support/thu_muc_tam.h"

namespace {

class NhatKyQuyenTest : public kiem_thu::ThuMucDuLieuTam {};

TEST_F(NhatKyQuyenTest, NewLogIsReadableByOwnerAndGroupOnly) {
  mode_t cu = umask(0);
  std::unique_ptr<FileNhatKy> f = moNhatKy(mt);
  umask(cu);
  ASSERT_TRUE(f);
  struct stat st {};
  ASSERT_EQ(stat(file("nhat_ky.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
