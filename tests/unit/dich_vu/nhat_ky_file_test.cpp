// The service's log file turning over: at opening and while lines are
// written, with a small limit passed in so that a few lines pass it.
#include "dich_vu/nhat_ky_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/moi_truong.h"
#include "support/thu_muc_tam.h"

namespace {

namespace fs = std::filesystem;
using kiem_thu::docHet;
using kiem_thu::ghiHet;

class FileNhatKyTest : public kiem_thu::ThuMucDuLieuTam {
 protected:
  void SetUp() override {
    ThuMucDuLieuTam::SetUp();
    ASSERT_FALSE(mt.taoThuMuc(duLieu()));
    log = file("nhat_ky.txt");
    cu = log + ".cu";
  }
  // A line of exactly n bytes, the line feed included.
  static std::string dong(char c, size_t n) { return std::string(n - 1, c) + "\n"; }

  std::string log, cu;
};

TEST_F(FileNhatKyTest, AtOpeningAFileAboveTheLimitIsMovedAsideOneAtTheLimitStays) {
  const struct {
    size_t kichThuoc;
    bool chuyen;
  } bang[] = {{99, false}, {100, false}, {101, true}};
  for (const auto& ca : bang) {
    ghiHet(log, std::string(ca.kichThuoc, 'a'));
    ghiHet(cu, "cu hon");
    ASSERT_TRUE(FileNhatKy::mo(mt, log, 100));
    std::string truoc(ca.kichThuoc, 'a');
    EXPECT_EQ(docHet(log), ca.chuyen ? "" : truoc) << ca.kichThuoc;
    EXPECT_EQ(docHet(cu), ca.chuyen ? truoc : "cu hon") << ca.kichThuoc;
  }
}

// The fault this mends: a flood of lines grew the file without end until the
// next start of the service.
TEST_F(FileNhatKyTest, ALinePassingTheLimitWhileRunningStartsANewFile) {
  auto f = FileNhatKy::mo(mt, log, 100);
  ASSERT_TRUE(f);
  // The real logger, as the service writes through it.
  platform::MoiTruongThat heThong;
  heThong.datNoiNhatKy(f.get());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(f->ghi(dong('a', 25)));  // exactly the limit: stays
  EXPECT_FALSE(kiem_thu::tonTai(cu));
  EXPECT_TRUE(f->ghi(dong('b', 10)));  // passes it: moved aside with this line
  EXPECT_EQ(docHet(cu),
            dong('a', 25) + dong('a', 25) + dong('a', 25) + dong('a', 25) + dong('b', 10));
  EXPECT_EQ(docHet(log), "");
  // Through the shared logger, as the service writes: a flood keeps turning
  // it over, the file never left above the limit.
  for (int i = 0; i < 200; ++i) {
    heThong.ghiNhatKy({"Dang nhap sai tu", "127.0.0.1,", "lan thu", std::to_string(i)});
    EXPECT_LE(fs::file_size(fs::u8path(log)), 100u);
  }
  heThong.datNoiNhatKy(nullptr);
  // The latest lines are in the two generations, in order.
  std::string cuoi = docHet(cu) + docHet(log);
  const std::string duoi = "lan thu 198\n";
  ASSERT_GT(cuoi.size(), 2 * duoi.size());
  EXPECT_NE(cuoi.find(duoi), std::string::npos) << cuoi;
  EXPECT_EQ(cuoi.substr(cuoi.size() - duoi.size()), "lan thu 199\n") << cuoi;
}

// A move that fails (here a folder holds the old generation's name; on
// Windows a reader without delete sharing does the same) leaves the lines in
// the current file, and is not tried on every line but after another
// sixteenth of the limit.
TEST_F(FileNhatKyTest, AFailedTurnoverKeepsAppendingAndIsTriedAgainLater) {
  fs::create_directories(fs::u8path(cu) / "chan");
  auto f = FileNhatKy::mo(mt, log, 160);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->ghi(dong('a', 170)));  // past the limit; the move fails
  EXPECT_TRUE(f->ghi(dong('b', 5)));
  EXPECT_EQ(docHet(log), dong('a', 170) + dong('b', 5));
  fs::remove_all(fs::u8path(cu));
  EXPECT_TRUE(f->ghi(dong('c', 4)));  // 179 bytes: below 170 + 160/16
  EXPECT_FALSE(kiem_thu::tonTai(cu));
  EXPECT_TRUE(f->ghi(dong('d', 1)));  // 180: tried again, and moved
  EXPECT_EQ(docHet(cu), dong('a', 170) + dong('b', 5) + dong('c', 4) + dong('d', 1));
  EXPECT_TRUE(f->ghi("sau\n"));
  EXPECT_EQ(docHet(log), "sau\n");
}

}  // namespace
