/*
 * Checks how a folder of files is listed for download links, with real files in a temporary data
 * directory. The tests fill the folder through dat and then compare what danhSachBoCai returns:
 * names, sizes in KB and names encoded for a URL. The encoding is also tested by itself through
 * maHoaDoanDuongDan.
 */
#include "data/bo_cai.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "support/thu_muc_tam.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

class BoCai : public kiem_thu::ThuMucDuLieuTam {
 protected:
  void dat(const std::string& ten, size_t kichThuoc) {
    kiem_thu::ghiHet(platform::noiDuongDan(thuMucBoCai(mt), ten), std::string(kichThuoc, 'x'));
  }
};

TEST_F(BoCai, ListsFilesInByteOrderWithSizesRoundedUpAndNoFolders) {
  EXPECT_TRUE(danhSachBoCai(mt).empty());
  dat("b.exe", 1025);
  dat("A.msi", 1024);
  dat("a.txt", 1);
  dat("Z rỗng.bin", 0);
  std::filesystem::create_directory(
      std::filesystem::u8path(platform::noiDuongDan(thuMucBoCai(mt), "thu-muc-con")));
  std::vector<FileBoCai> ds = danhSachBoCai(mt);
  ASSERT_EQ(ds.size(), 4u);
  const struct {
    const char* ten;
    // A started kilobyte counts whole: 1025 bytes give 2, 1024 and 1 give 1, and an empty file
    // gives 0.
    int64_t kb;
  } mong[] = {{"A.msi", 1}, {"Z rỗng.bin", 0}, {"a.txt", 1}, {"b.exe", 2}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ds[i].Ten, mong[i].ten);
    EXPECT_EQ(ds[i].Kb, mong[i].kb);
  }
  EXPECT_EQ(ds[1].TenURL, "Z%20r%E1%BB%97ng.bin");
}

#ifndef _WIN32
TEST_F(BoCai, OnlyRegularFilesAreListed) {
  dat("a.exe", 1);
  // A named pipe is neither a folder nor a regular file, so leaving out folders alone would still
  // list it.
  ASSERT_EQ(::mkfifo(platform::noiDuongDan(thuMucBoCai(mt), "ong.exe").c_str(), 0600), 0);
  std::vector<FileBoCai> ds = danhSachBoCai(mt);
  ASSERT_EQ(ds.size(), 1u);
  EXPECT_EQ(ds[0].Ten, "a.exe");
}
#endif

TEST_F(BoCai, FolderIsMadeAgainWhenDeleted) {
  // The listing itself has to bring the folder back.
  std::filesystem::remove_all(std::filesystem::u8path(thuMucBoCai(mt)));
  EXPECT_TRUE(danhSachBoCai(mt).empty());
  EXPECT_TRUE(kiem_thu::tonTai(thuMucBoCai(mt)));
}

TEST(MaHoaDoanDuongDan, KeepsOnlyTheSafeCharacters) {
  EXPECT_EQ(maHoaDoanDuongDan("a-b._~$&+:=@Z9"), "a-b._~$&+:=@Z9");
  EXPECT_EQ(maHoaDoanDuongDan("a b/c?d#e%f;g,h"), "a%20b%2Fc%3Fd%23e%25f%3Bg%2Ch");
}

}  // namespace
