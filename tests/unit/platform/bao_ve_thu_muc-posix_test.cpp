// The data folder on POSIX: the files' own 0600 bits keep the keys private,
// so the folder must belong to this user or root and let no one else write
// in it (or they could swap rededo.json); a folder or entry of another user,
// or a link in the folder's place, is refused before anything is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/bao_ve_thu_muc.h"
#include "platform/paths.h"
#include "support/thu_muc_tam.h"

namespace {

using platform::noiDuongDan;

class BaoVePosix : public kiem_thu::ThuMucDuLieuTam {
 protected:
  // The data folder as a start finds it before taking it over: not yet made.
  void SetUp() override {
    ThuMucDuLieuTam::SetUp();
    ASSERT_EQ(::rmdir(thuMuc().c_str()), 0);
  }
  std::string thuMuc() const { return noiDuongDan(goc, "RED-EDO"); }
  mode_t quyen(const std::string& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  }
};

constexpr uid_t kNguoiKhac = 65534;  // nobody

TEST_F(BaoVePosix, MissingFolderIsMadeAndAnOpenOneClosedToOthersWrites) {
  EXPECT_FALSE(platform::baoVeThuMuc(mt, thuMuc()));
  EXPECT_EQ(quyen(thuMuc()), 0755u);
  ASSERT_EQ(::chmod(thuMuc().c_str(), 0777), 0);
  kiem_thu::ghiHet(noiDuongDan(thuMuc(), "rededo.json"), "{}");
  Loi loi = platform::baoVeThuMuc(mt, thuMuc());
  EXPECT_FALSE(loi) << loi.text();
  EXPECT_EQ(quyen(thuMuc()), 0755u);
}

TEST_F(BaoVePosix, ALinkInTheFoldersPlaceIsRefused) {
  const std::string dich = noiDuongDan(goc, "noi-khac");
  ASSERT_FALSE(platform::taoThuMuc(dich));
  ASSERT_EQ(::chmod(dich.c_str(), 0777), 0);
  ASSERT_EQ(::symlink(dich.c_str(), thuMuc().c_str()), 0);
  Loi loi = platform::baoVeThuMuc(mt, thuMuc());
  ASSERT_TRUE(loi);
  EXPECT_EQ(loi.text(), "khong bao ve duoc thu muc du lieu: " + thuMuc() + " la lien ket");
  EXPECT_EQ(quyen(dich), 0777u) << "what the link points to was changed";
}

TEST_F(BaoVePosix, AnotherUsersFolderOrEntryIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string con = noiDuongDan(thuMuc(), "bo-cai");
  const std::string file = noiDuongDan(con, "cai.msi");
  ASSERT_FALSE(platform::taoThuMuc(con));
  kiem_thu::ghiHet(file, "x");
  const struct { std::string cuaNguoiKhac; } ca[] = {{thuMuc()}, {con}, {file}};
  for (const auto& c : ca) {
    ASSERT_EQ(::lchown(c.cuaNguoiKhac.c_str(), kNguoiKhac, kNguoiKhac), 0);
    Loi loi = platform::baoVeThuMuc(mt, thuMuc());
    ASSERT_TRUE(loi) << c.cuaNguoiKhac;
    EXPECT_EQ(loi.text(), "khong bao ve duoc thu muc du lieu: " + c.cuaNguoiKhac +
                              " thuoc nguoi dung khac (uid 65534)");
    ASSERT_EQ(::lchown(c.cuaNguoiKhac.c_str(), 0, 0), 0);
  }
  EXPECT_FALSE(platform::baoVeThuMuc(mt, thuMuc()));
}

// Our own saves replace a file by renaming another over it, and a temporary
// file is renamed away, at any moment of a take-over by another process: a
// file is taken as the one there now, or skipped once gone. Anything else in
// a listed file's place still stops the take-over.
TEST_F(BaoVePosix, AFileReplacedOrGoneAfterTheListingIsTakenAsItIsNow) {
  const std::string file = noiDuongDan(thuMuc(), "rededo.conf");
  const std::string tam = noiDuongDan(thuMuc(), "rededo.conf.1.1.tmp");
  const struct {
    const char* ten;
    std::function<void()> doi;  // what happens to the file after the listing
    bool dung;                  // the take-over stops
  } ca[] = {
      {"renamed over",
       [&] {
         kiem_thu::ghiHet(tam, "moi");
         std::rename(tam.c_str(), file.c_str());
       },
       false},
      {"gone", [&] { std::remove(file.c_str()); }, false},
      {"a link",
       [&] {
         std::remove(file.c_str());
         ::symlink("/etc/passwd", file.c_str());
       },
       true},
      {"a folder",
       [&] {
         std::remove(file.c_str());
         ::mkdir(file.c_str(), 0700);
       },
       true},
  };
  // Kept alive under another name, so that what replaces it cannot get its
  // number.
  const std::string giu = noiDuongDan(goc, "giu");
  for (const auto& c : ca) {
    ASSERT_FALSE(platform::taoThuMuc(thuMuc()));
    kiem_thu::ghiHet(file, "cu");
    ASSERT_EQ(::link(file.c_str(), giu.c_str()), 0);
    platform::BuocBaoVe buoc = platform::buocBaoVeThat();
    bool daDoi = false;
    buoc.lietKe = [&, lietKe = buoc.lietKe](const std::string& p, const platform::DanhTinh& la) {
      auto kq = lietKe(p, la);
      if (!daDoi) c.doi();
      daDoi = true;
      return kq;
    };
    Loi loi = platform::baoVeThuMucVoi(mt, thuMuc(), buoc);
    if (c.dung) {
      EXPECT_EQ(loi.text(),
                "khong bao ve duoc thu muc du lieu: " + file + " da bi thay trong luc bao ve")
          << c.ten;
    } else {
      EXPECT_FALSE(loi) << c.ten << ": " << loi.text();
    }
    std::remove(giu.c_str());
    std::remove(file.c_str());
    ::rmdir(file.c_str());
  }
}

}  // namespace
