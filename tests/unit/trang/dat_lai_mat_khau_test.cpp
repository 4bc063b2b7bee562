// A password reset from the console (dat-lai-mat-khau writes rededo.json
// while the site runs): the site takes the new password over, ends every
// session, clears the login limit, and never writes the old one back.
#include "data/dat_lai_mat_khau.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "data/khoi_tao.h"
#include "data/mat_ma.h"
#include "data/may_khach.h"
#include "data/so_dang_ky.h"
#include "platform/chot_file.h"
#include "platform/files.h"
#include "platform/moi_truong.h"
#include "platform/paths.h"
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
  ASSERT_EQ(tieuDe(w, "Location").rfind("/thietlap?luu=1&ky_luu=", 0), 0u) << "saved";
  mt.themThoiGian(2 * kGiay);
  EXPECT_TRUE(vaoDuoc(giu)) << "not taken for a reset from outside";
  EXPECT_FALSE(vaoDuoc(khac));
}

// A settings save within the second after a reset takes the new password
// over from the file: the reset is still seen as one, and its sessions end.
TEST_F(DatLaiMatKhau, ASettingsSaveRightAfterAResetStillEndsTheSessions) {
  std::string phien = phienCua(dangNhap("mat khau cu"));
  ASSERT_TRUE(vaoDuoc(phien));
  MatKhauMoi moi = datLaiTuConsole();
  web::TraLoi w = gui(trongPhien(post("/thietlap", {{"diem_cuoi", "vpn.congty.vn:51820"}}), phien));
  ASSERT_EQ(tieuDe(w, "Location").rfind("/thietlap?luu=1&ky_luu=", 0), 0u) << "saved";
  mt.themThoiGian(2 * kGiay);
  EXPECT_FALSE(vaoDuoc(phien)) << "the old password's session ended";
  EXPECT_FALSE(phienCua(dangNhap(moi.matKhau)).empty());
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

// The console's system: as it writes its file, the running service saves a
// change of its own, from another thread, as the page would.
class LuuCungLuc : public platform::MoiTruongBoc {
 public:
  using MoiTruongBoc::MoiTruongBoc;
  std::function<void()> khiGhi;
  std::thread luong;
  Loi ghiFileTheoPhan(const std::string& duongDan, int quyen, bool dongBo,
                      const std::function<Loi(const platform::GhiPhan&)>& viet) override {
    if (khiGhi && !luong.joinable()) {
      luong = std::thread(khiGhi);
      // Time for a save that does not wait for this one to finish first.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return MoiTruongBoc::ghiFileTheoPhan(duongDan, quyen, dongBo, viet);
  }
};

// A client the service adds while the reset writes its file is kept, and the
// service's save keeps the new password: neither is written over.
TEST_F(DatLaiMatKhau, AResetAndAChangeOfTheServiceAtTheSameMomentAreBothKept) {
  ASSERT_FALSE(themMayKhach(so, "Co tu truoc", "").loi);
  LuuCungLuc mtConsole(mt);
  mtConsole.khiGhi = [&] { EXPECT_FALSE(themMayKhach(so, "Them cung luc", "").loi); };
  SoDangKy console(mtConsole, duLieu());
  ASSERT_FALSE(console.napCauHinh());
  KetQua<MatKhauMoi> kq = datLaiMatKhau(console);
  ASSERT_TRUE(mtConsole.luong.joinable());
  mtConsole.luong.join();
  ASSERT_FALSE(kq.loi) << kq.loi.text();

  SoDangKy doc(mt, duLieu());
  ASSERT_FALSE(doc.napCauHinh());
  const CauHinh sau = doc.banSao();
  ASSERT_EQ(sau.Peers.size(), 2u);
  EXPECT_EQ(sau.Peers[1].Ten, "Them cung luc");
  EXPECT_TRUE(kiemTraMatKhau(kq.giaTri.matKhau, sau.AdminSalt, sau.AdminHash));
}

// Saves from two processes take turns on the data folder's save lock: a
// reset waits while another holder has it, and a change of the service's
// made at the same moment as resets is never written over.
TEST_F(DatLaiMatKhau, ResetsAndTheServicesChangesTakeTurns) {
  {
    KetQua<platform::ChotFile> giu =
        platform::ChotFile::lay(platform::noiDuongDan(duLieu(), kFileChotLuu));
    ASSERT_FALSE(giu.loi) << giu.loi.text();
    std::atomic<bool> xong{false};
    std::thread t([&] {
      SoDangKy console(mt, duLieu());
      EXPECT_FALSE(console.napCauHinh());
      EXPECT_FALSE(datLaiMatKhau(console).loi);
      xong = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(xong) << "the reset waits for the lock";
    giu.giaTri.tha();
    t.join();
    EXPECT_TRUE(xong);
  }
  constexpr int kSoMay = 40;
  std::thread them([&] {
    for (int i = 0; i < kSoMay; ++i)
      EXPECT_FALSE(themMayKhach(so, "May " + std::to_string(i), "").loi);
  });
  for (int i = 0; i < 8; ++i) {
    SoDangKy console(mt, duLieu());
    ASSERT_FALSE(console.napCauHinh());
    ASSERT_FALSE(datLaiMatKhau(console).loi);
  }
  them.join();
  SoDangKy doc(mt, duLieu());
  ASSERT_FALSE(doc.napCauHinh());
  EXPECT_EQ(doc.banSao().Peers.size(), static_cast<size_t>(kSoMay));
}

}  // namespace
