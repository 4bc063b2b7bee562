// Logins of several accounts: the second factor (a code of the step before,
// the current or the next one, used once; a recovery code, spent once),
// failures that count alike whichever part was wrong, and the limit per
// user name whatever the address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ma_du_phong.h"
#include "trang/tai_khoan_web.h"

namespace {

using kiem_thu::TaiKhoanWeb;

class DangNhapHaiBuoc : public TaiKhoanWeb {
 protected:
  void SetUp() override {
    TaiKhoanWeb::SetUp();
    cfg.AdminTotp = base32(kKhoaRfc);
    maDuPhong = taoMaDuPhong(2);
    for (const std::string& m : maDuPhong) cfg.AdminMaDuPhong.push_back(bamMaDuPhong(m));
  }
  std::vector<std::string> maDuPhong;
};

TEST_F(DangNhapHaiBuoc, NeedsAFreshCodeOrAnUnspentRecoveryCode) {
  struct Buoc {
    const char* moTa;
    std::string pass, ma;
    const char* ketQua;
  };
  const std::string pass = "mat-khau-admin";
  const Buoc cac[] = {
      {"no code", pass, "", "sai"},
      {"a wrong code", pass, "000000", "sai"},
      {"the right code with a wrong password", "sai", maBayGio(), "sai"},
      {"the right code", pass, maBayGio(), "vao"},
      {"the same code again", pass, maBayGio(), "sai"},
      {"the next step's code (a clock ahead)", pass, maBayGio(1), "vao"},
      {"the previous step's code, older than the last used", pass, maBayGio(-1), "sai"},
      {"two steps ahead", pass, maBayGio(2), "sai"},
      {"a recovery code", pass, maDuPhong[0], "vao"},
      {"the same recovery code again", pass, maDuPhong[0], "sai"},
      {"the other recovery code, without its dash", pass,
       maDuPhong[1].substr(0, 5) + maDuPhong[1].substr(6), "vao"},
  };
  for (const Buoc& b : cac) {
    web::TraLoi w = dangNhap("admin", b.pass, b.ma);
    EXPECT_EQ(ketQua(w), b.ketQua) << b.moTa;
    EXPECT_EQ(cookiePhien(w).empty(), std::string(b.ketQua) != "vao") << b.moTa;
  }
  EXPECT_TRUE(cfg.AdminMaDuPhong.empty()) << "both recovery codes spent and saved";
  const std::string noiDung = kiem_thu::docHet(file("rededo.json"));
  EXPECT_FALSE(co(noiDung, "admin_ma_du_phong")) << "an empty list is left out";
  EXPECT_TRUE(co(noiDung, "\"admin_totp\": \"" + base32(kKhoaRfc) + "\""));
}

TEST_F(DangNhapHaiBuoc, AnAccountWithoutTotpIgnoresTheCodeField) {
  EXPECT_EQ(ketQua(dangNhap("qt2", "mat-khau-qt2", "rac")), "vao");
  EXPECT_EQ(ketQua(dangNhap("qt2", "sai", maBayGio())), "sai");
}

TEST_F(DangNhapHaiBuoc, WrongCodesCountAsWrongPasswords) {
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ketQua(dangNhap("admin", "mat-khau-admin", "11111" + std::to_string(i))), "sai");
  }
  EXPECT_EQ(ketQua(dangNhap("admin", "mat-khau-admin", maBayGio())), "cho")
      << "five failures in a row: the right code waits like a right password";
  mt.themThoiGian(kGiay);
  EXPECT_EQ(ketQua(dangNhap("admin", "mat-khau-admin", maBayGio())), "vao");
}

TEST_F(DangNhapHaiBuoc, TheSessionIsOfTheAccountThatLoggedIn) {
  web::TraLoi w = dangNhap("xem", "mat-khau-xem", "", "10.1.2.3");
  ASSERT_EQ(w.trangThai, 303);
  web::YeuCau r = voiCookie(get("/"), cookiePhien(w));
  EXPECT_EQ(ud.taiKhoan(r), "xem");
  std::vector<web::ThongTinPhien> ds = ud.phien().danhSach(std::string("xem"));
  ASSERT_EQ(ds.size(), 2u);  // the fixture's and this one
  EXPECT_TRUE(ds[0].diaChi == "10.1.2.3" || ds[1].diaChi == "10.1.2.3");
}

// Five failures in a row for one user name delay it from every address,
// while the other accounts log in; a success clears it.
TEST_F(DangNhapHaiBuoc, FailuresOfOneUserNameDelayItFromAnywhere) {
  struct Buoc {
    const char* user;
    const char* pass;
    const char* diaChi;
    const char* ketQua;
  };
  const Buoc cac[] = {
      {"xem", "sai", "10.0.0.1", "sai"},
      {"xem", "sai", "10.0.0.2", "sai"},
      {"xem", "sai", "10.0.0.3", "sai"},
      {"xem", "sai", "10.0.0.4", "sai"},
      {"xem", "sai", "10.0.0.5", "sai"},
      {"xem", "mat-khau-xem", "10.0.0.6", "cho"},  // a new address does not help
      {"qt2", "mat-khau-qt2", "10.0.0.7", "vao"},  // another account is not delayed
  };
  for (const Buoc& b : cac) {
    EXPECT_EQ(ketQua(dangNhap(b.user, b.pass, "", b.diaChi)), b.ketQua)
        << b.user << " " << b.diaChi;
  }
  mt.themThoiGian(kGiay);
  EXPECT_EQ(ketQua(dangNhap("xem", "mat-khau-xem", "", "10.0.0.8")), "vao");
  EXPECT_EQ(ketQua(dangNhap("xem", "sai", "", "10.0.0.9")), "sai")
      << "the success cleared the count: one failure is not delayed";
  EXPECT_EQ(ketQua(dangNhap("xem", "mat-khau-xem", "", "10.0.0.9")), "vao");
}

}  // namespace
