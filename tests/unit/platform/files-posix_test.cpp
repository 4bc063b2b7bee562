#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "support/thu_muc_tam.h"

namespace {

class GhiFilePosix : public kiem_thu::ThuMucDuLieuTam {};

// A file that already exists with wider bits is narrowed by the next write.
TEST_F(GhiFilePosix, RewriteNarrowsAnOldFilesPermissions) {
  const std::string f = goc + "/bi-mat.conf";
  kiem_thu::ghiHet(f, "cu");
  ASSERT_EQ(chmod(f.c_str(), 0644), 0);
  ASSERT_FALSE(platform::ghiFile(f, "moi", 0600, true));
  struct stat st {};
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(kiem_thu::docHet(f), "moi");
}

}  // namespace
