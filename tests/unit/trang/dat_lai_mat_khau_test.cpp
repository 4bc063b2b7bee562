// A password reset from the console (dat-lai-mat-khau writes rededo.json
// while the site runs): the site takes the new password over, ends every
// session, clears the login limit, and never writes the old one back.
#include "data/dat_lai_mat_khau.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "data/khoi_tao.h"
#include "data/mat_ma.h"
#include "data/may_khach.h"
#include "platform/files.h"
#include "platform/moi_truong.h"
#include "trang/theo_doi_mat_khau.h"
#include "trang/trang_web.h"

namespace {

using kiem_thu::TrangWeb;

constexpr int64_t kGiay = 1000000000LL;

class DatLaiMatKhau : public TrangWeb {
 protected:
  void SetUp() override {
    TrangWeb::SetUp();
    cfg.AdminSalt = "SALTSALTSALTSALT";
    cfg.AdminHash = bamMatKhau("mat khau cu", cfg.AdminSalt);
    ASSERT_FALSE(so.luuCauHinh());
    mt.datDonDieu(100 * kGiay);
  }

  web::TraLoi gui(const web::YeuCau& r) {
    web::TraLoi w;
    ud.phucVu(r, w);
    return w;
  }
  web::TraLoi dangNhap(const std::string& pass) {
    return gui(post("/login", {{"user", "admin"}, {"pass", pass}}));
  }
  // The session a right login gives; "" when it was refused.
  std::string phienCua(const web::TraLoi& w) {
    for (const auto& [k, v] : w.tieuDe) {
      if (k == "Set-Cookie" && v.rfind("rededo_sess=", 0) == 0) return v.substr(12, 48);
    }
    return "";
  }
  bool vaoDuoc(const std::string& phien) {
    return gui(trongPhien(get("/"), phien)).trangThai == 200;
  }
  // The command as another process runs it: its own owner of the same file.
  MatKhauMoi datLaiTuConsole() {
    SoDangKy khac(mt, duLieu());
    EXPECT_FALSE(khac.napCauHinh());
    KetQua<MatKhauMoi> kq = datLaiMatKhau(khac);
    EXPECT_FALSE(kq.loi) << kq.loi.text();
    return kq.giaTri;
  }
};

TEST_F(DatLaiMatKhau, TheRunningSiteEndsEverySessionAndTakesTheNewPassword) {
  std::string phien = phienCua(dangNhap("mat khau cu"));
  ASSERT_FALSE(phien.empty());
  ASSERT_TRUE(vaoDuoc(phien));
  // Enough failures that the address and the name must wait.
  for (int i = 0; i < 6; ++i) dangNhap("sai");
  ASSERT_EQ(dangNhap("mat khau cu").trangThai, 429);

  MatKhauMoi moi = datLaiTuConsole();
  EXPECT_EQ(moi.taiKhoan, "admin");
  EXPECT_EQ(moi.matKhau.size(), 10u);

  // Within the second the file is read again, a login reads it at once.
  mt.themThoiGian(2 * kGiay);
  EXPECT_FALSE(vaoDuoc(phien)) << "the session of the old password ended";
  EXPECT_TRUE(phienCua(dangNhap("mat khau cu")).empty());
  std::string moiPhien = phienCua(dangNhap(moi.matKhau));
  ASSERT_FALSE(moiPhien.empty()) << "the login limit was cleared";
  EXPECT_TRUE(vaoDuoc(moiPhien));
}

TEST_F(DatLaiMatKhau, ALoginRightAfterTheResetNeedsNoWait) {
  ASSERT_FALSE(phienCua(dangNhap("mat khau cu")).empty());
  MatKhauMoi moi = datLaiTuConsole();
  EXPECT_FALSE(phienCua(dangNhap(moi.matKhau)).empty());
}

TEST_F(DatLaiMatKhau, AChangeSavedAfterTheResetKeepsTheNewPassword) {
  std::string phien = phienCua(dangNhap("mat khau cu"));
  MatKhauMoi moi = datLaiTuConsole();
  // The site has not looked yet: a change straight through the registry.
  ASSERT_FALSE(themMayKhach(so, "Sau khi dat lai", "").loi);
  SoDangKy doc(mt, duLieu());
  ASSERT_FALSE(doc.napCauHinh());
  CauHinh tep = doc.banSao();
  EXPECT_TRUE(kiemTraMatKhau(moi.matKhau, tep.AdminSalt, tep.AdminHash));
  EXPECT_EQ(tep.Peers.size(), 1u);
  EXPECT_TRUE(kiemTraMatKhau(moi.matKhau, cfg.AdminSalt, cfg.AdminHash));
}

TEST_F(DatLaiMatKhau, TheSettingsPageOwnChangeEndsOnlyTheOtherSessions) {
  std::string giu = phienCua(dangNhap("mat khau cu"));
  std::string khac = phienCua(dangNhap("mat khau cu"));
  web::TraLoi w = gui(trongPhien(post("/thietlap", {{"mat_khau_moi", "mat khau moi"},
                                                    {"mat_khau_nhap_lai", "mat khau moi"},
                                                    {"mat_khau_hien_tai", "mat khau cu"}}),
                                 giu));
  ASSERT_EQ(tieuDe(w, "Location"), "/thietlap?luu=1");
  mt.themThoiGian(2 * kGiay);
  EXPECT_TRUE(vaoDuoc(giu)) << "not taken for a reset from outside";
  EXPECT_FALSE(vaoDuoc(khac));
}

TEST_F(DatLaiMatKhau, TheCommandPrintsTheBannerAndDropsTheStaleNote) {
  ASSERT_FALSE(platform::ghiFile(file(kTenFileMatKhauBanDau), ghiChuMatKhau("cu"), 0600, false));
  MatKhauMoi moi = datLaiTuConsole();
  EXPECT_EQ(kiem_thu::docHet(file(kTenFileMatKhauBanDau)), "") << "its password no longer works";
  EXPECT_EQ(bangDatLai(moi),
            "==================================================\n"
            " ZEK VPN - DAT LAI MAT KHAU\n"
            "   Tai khoan quan tri : admin\n"
            "   Mat khau           : " +
                moi.matKhau +
                "\n"
                "   (Dang nhap xong doi mat khau trong muc Thiet lap)\n"
                "==================================================\n");
  EXPECT_EQ(moi.matKhau.find_first_of("IOlo01"), std::string::npos);
}

}  // namespace

namespace {

// With several accounts the reset is the primary administrator's: its
// sessions end and its second factor is turned off (the authenticator is
// often lost with the password); the other accounts keep theirs.
TEST_F(DatLaiMatKhau, AResetTouchesThePrimaryAdministratorOnly) {
  cfg.AdminTotp = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
  cfg.AdminMaDuPhong = {"s:h"};
  TaiKhoan xem;
  xem.Ten = "xem";
  xem.Salt = "salt-xem";
  xem.Hash = bamMatKhau("mat-khau-xem", xem.Salt);
  xem.VaiTro = "chi_xem";
  xem.Totp = "MZXW6YTBOI";
  cfg.DsTaiKhoan = {xem};
  ASSERT_FALSE(so.luuCauHinh());
  ud.phien().nhanPhien("phien-xem", "xem");
  ASSERT_TRUE(vaoDuoc("phien-thu"));

  MatKhauMoi moi = datLaiTuConsole();
  EXPECT_TRUE(moi.tatTotp);
  EXPECT_NE(bangDatLai(moi).find("Xac thuc hai buoc  : da tat"), std::string::npos)
      << bangDatLai(moi);
  mt.themThoiGian(2 * kGiay);
  EXPECT_FALSE(vaoDuoc("phien-thu"));
  EXPECT_TRUE(vaoDuoc("phien-xem")) << "another account's session stays";
  EXPECT_EQ(phienCua(dangNhap(moi.matKhau)).size(), 48u) << "no code asked any more";
  EXPECT_TRUE(cfg.AdminTotp.empty());
  EXPECT_TRUE(cfg.AdminMaDuPhong.empty());
  ASSERT_EQ(cfg.DsTaiKhoan.size(), 1u);
  EXPECT_EQ(cfg.DsTaiKhoan[0].Totp, "MZXW6YTBOI");
  EXPECT_EQ(bangDatLai({"admin", "x", false}).find("Xac thuc"), std::string::npos)
      << "the banner names the second factor only when it was on";
}

// The console's system, with something done on each of its waits: there the
// running service writes its own save over the reset.
class GhiDeKhiCho : public platform::MoiTruongBoc {
 public:
  using MoiTruongBoc::MoiTruongBoc;
  std::function<void(int lan)> khiCho;
  int soLanCho = 0;
  void ngu(std::chrono::milliseconds) override {
    if (khiCho) khiCho(++soLanCho);
  }
};

// A service saving a change of its own as the reset lands may write its
// file over it: the command then makes the reset again, and says so when it
// is overwritten every time, instead of printing a password that does not
// work.
TEST_F(DatLaiMatKhau, AResetTheRunningServiceWroteOverIsMadeAgain) {
  const struct {
    const char* ten;
    int soLanGhiDe;  // the first waits after which the old file is back
    bool thanhCong;
  } cases[] = {
      {"never overwritten", 0, true},
      {"overwritten once", 1, true},
      {"overwritten every time", 99, false},
  };
  using kiem_thu::docHet;
  using kiem_thu::ghiHet;
  const std::string cu = docHet(file("rededo.json"));
  for (const auto& c : cases) {
    ghiHet(file("rededo.json"), cu);
    GhiDeKhiCho mtConsole(mt);
    mtConsole.khiCho = [&](int lan) {
      if (lan <= c.soLanGhiDe) ghiHet(file("rededo.json"), cu);
    };
    SoDangKy khac(mtConsole, duLieu());
    ASSERT_FALSE(khac.napCauHinh()) << c.ten;
    KetQua<MatKhauMoi> kq = datLaiMatKhau(khac);
    SoDangKy doc(mt, duLieu());
    ASSERT_FALSE(doc.napCauHinh()) << c.ten;
    const CauHinh sau = doc.banSao();
    if (c.thanhCong) {
      ASSERT_FALSE(kq.loi) << c.ten << ": " << kq.loi.text();
      EXPECT_EQ(mtConsole.soLanCho, c.soLanGhiDe + 1) << c.ten;
      EXPECT_TRUE(kiemTraMatKhau(kq.giaTri.matKhau, sau.AdminSalt, sau.AdminHash)) << c.ten;
    } else {
      ASSERT_TRUE(kq.loi) << c.ten;
      EXPECT_EQ(kq.loi.text(), "dich vu dang chay van ghi de mat khau moi, hay thu lai");
      EXPECT_EQ(mtConsole.soLanCho, 5);
    }
  }
}

}  // namespace
