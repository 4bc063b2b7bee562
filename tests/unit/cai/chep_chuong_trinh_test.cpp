// The program copied to its installed place with real files: a new place is
// made, an older copy replaced whole, and a program already running from
// there is left as it is.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "cai/cai_dat.h"
#include "platform/paths.h"
#include "support/thu_muc_tam.h"

namespace {

using kiem_thu::docHet;
using kiem_thu::ghiHet;
using kiem_thu::tonTai;
using platform::noiDuongDan;

class ChepChuongTrinh : public kiem_thu::ThuMucDuLieuTam {
 protected:
  std::string taiVe() const { return noiDuongDan(noiDuongDan(goc, "Tai ve"), "zekvpn.exe"); }
  std::string dich() const {
    return noiDuongDan(noiDuongDan(noiDuongDan(goc, "Program Files"), "ZEK VPN"), "zekvpn.exe");
  }
  void SetUp() override {
    kiem_thu::ThuMucDuLieuTam::SetUp();
    ASSERT_FALSE(mt.taoThuMuc(noiDuongDan(goc, "Tai ve")));
    ghiHet(taiVe(), std::string("MZ\0ban moi", 10) + std::string(300000, 'x'));
  }
};

TEST_F(ChepChuongTrinh, NewPlaceIsMadeAndOlderCopyReplaced) {
  for (const char* truoc : {"", "ban cu dai hon ban moi nhieu lan"}) {
    if (*truoc != '\0') ghiHet(dich(), truoc + std::string(400000, 'y'));
    KetQua<std::string> kq = chepChuongTrinh(mt, taiVe(), dich());
    ASSERT_FALSE(kq.loi) << kq.loi.text();
    EXPECT_EQ(kq.giaTri, dich());
    EXPECT_EQ(docHet(dich()), docHet(taiVe())) << truoc;
    EXPECT_FALSE(tonTai(dich() + ".moi"));
  }
}

TEST_F(ChepChuongTrinh, ProgramRunningFromItsPlaceIsKept) {
  ASSERT_FALSE(chepChuongTrinh(mt, taiVe(), dich()).loi);
  ghiHet(dich(), "dang chay");
  // The same file named as the system may give it back.
  std::string khac = dich();
#ifdef _WIN32
  for (char& c : khac) c = c == '\\' ? '/' : static_cast<char>(std::toupper(c));
#endif
  KetQua<std::string> kq = chepChuongTrinh(mt, khac, dich());
  ASSERT_FALSE(kq.loi) << kq.loi.text();
  EXPECT_EQ(kq.giaTri, dich());
  EXPECT_EQ(docHet(dich()), "dang chay");
}

TEST_F(ChepChuongTrinh, UnreadableProgramLeavesTheOldCopy) {
  ASSERT_FALSE(chepChuongTrinh(mt, taiVe(), dich()).loi);
  const std::string cu = docHet(dich());
  KetQua<std::string> kq = chepChuongTrinh(mt, noiDuongDan(goc, "khong-co.exe"), dich());
  EXPECT_TRUE(kq.loi);
  EXPECT_EQ(docHet(dich()), cu);
}

}  // namespace
