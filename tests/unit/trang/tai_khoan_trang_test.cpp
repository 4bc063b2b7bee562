// The account page: turning the second factor on with a code of the secret
// it shows and off with a current code, recovery codes shown once, the
// administrators' changes to other accounts, and the sessions one may see
// and end.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "trang/tai_khoan_web.h"

namespace {

using kiem_thu::TaiKhoanWeb;

// Drives the account page through the routes, as a browser would, and reads the effect back from
// cfg, the log, the open sessions and fresh logins. guiNhu sends a request in a given session;
// where a change answers with a redirect, thongBao follows it to read the notice on the page. The
// base fixture stores qt2 and xem in that order, so cfg.DsTaiKhoan[1] is xem, while the primary
// administrator is kept outside that list. The wall clock stands still, so TOTP codes are picked
// by step.
class TaiKhoanTrang : public TaiKhoanWeb {
 protected:
  web::TraLoi guiNhu(const std::string& phien, web::YeuCau r) {
    return gui(voiCookie(std::move(r), "rededo_sess=" + phien));
  }
  // The notice of a redirect back to the account page: "tb: ..." or "loi: ...".
  std::string thongBao(const std::string& phien, const web::TraLoi& w) {
    // The part from '#' on is cut off, as a browser does not send it to the server.
    std::string noiDen = tieuDe(w, "Location");
    std::string trang = guiNhu(phien, get(noiDen.substr(0, noiDen.find('#')))).than;
    std::smatch m;
    // The id of the element gives the kind, and the text up to the next tag the message. Without
    // either element the result is empty, and a prefix check on it fails.
    if (std::regex_search(trang, m, std::regex("id=\"(thong-bao|loi)\">([^<]*)<"))) {
      return (m[1] == "loi" ? "loi: " : "tb: ") + m[2].str();
    }
    return "";
  }
};

TEST_F(TaiKhoanTrang, TotpIsTurnedOnOnlyWithACodeOfTheSecretShown) {
  std::string trang = guiNhu("phien-xem", get("/taikhoan")).than;
  std::smatch m;
  // Base32 letters: 32 of them carry 5 bits each, 160 bits or 20 bytes, which giaiBase32 turns
  // into the raw key that maTotp takes.
  ASSERT_TRUE(std::regex_search(trang, m, std::regex("id=\"khoa-totp\">([A-Z2-7]{32})<")));
  const std::string khoa = m[1];
  EXPECT_TRUE(co(
      trang, "data-url=\"otpauth://totp/ZEK%20VPN:xem?secret=" + khoa + "&amp;issuer=ZEK%20VPN\""));
  EXPECT_EQ(tieuDe(guiNhu("phien-xem", get("/taikhoan")), "Cache-Control"), "no-store");
  const std::string khoaGoc = giaiBase32(khoa).giaTri;
  // 1111111111 s divided by 30 gives step 37037037. The clock is not moved in this test, so this
  // stays the current step.
  const int64_t buoc = buocTotp(kBatDauGiay);

  // The code of three steps ahead, 90 seconds, is refused. The form sends the secret back with the
  // code, and nothing is stored until a code matches.
  web::TraLoi sai = guiNhu(
      "phien-xem",
      post("/taikhoan", {{"viec", "bat_totp"}, {"khoa", khoa}, {"ma", maTotp(khoaGoc, buoc + 3)}}));
  EXPECT_EQ(thongBao("phien-xem", sai).rfind("loi: Mã xác thực không đúng", 0), 0u);
  EXPECT_TRUE(cfg.DsTaiKhoan[1].Totp.empty());

  // Success answers with the page itself, not a redirect, as the body carries the recovery codes
  // this once.
  web::TraLoi bat = guiNhu(
      "phien-xem",
      post("/taikhoan", {{"viec", "bat_totp"}, {"khoa", khoa}, {"ma", maTotp(khoaGoc, buoc)}}));
  ASSERT_EQ(bat.trangThai, 200);
  EXPECT_EQ(cfg.DsTaiKhoan[1].Totp, khoa);
  ASSERT_EQ(cfg.DsTaiKhoan[1].MaDuPhong.size(), 8u);
  std::vector<std::string> ma;
  const std::regex mau("[A-Za-z2-9]{5}-[A-Za-z2-9]{5}");
  // The codes are looked for inside their own box, up to its first closing div, so other text of
  // the same shape on the page cannot raise the count.
  size_t dau = bat.than.find("id=\"ma-du-phong\"");
  ASSERT_NE(dau, std::string::npos);
  const std::string khung = bat.than.substr(dau, bat.than.find("</div>", dau) - dau);
  for (std::sregex_iterator it(khung.begin(), khung.end(), mau), het; it != het; ++it) {
    ma.push_back(it->str());
  }
  ASSERT_EQ(ma.size(), 8u) << bat.than;
  const std::string noiDung = kiem_thu::docHet(file("rededo.json"));
  for (const std::string& c : ma) EXPECT_FALSE(co(noiDung, c)) << "stored hashed only";
  EXPECT_FALSE(co(guiNhu("phien-xem", get("/taikhoan")).than, ma[0])) << "shown once";
  EXPECT_FALSE(co(mt.nhatKy(), khoa)) << "the secret never reaches the log";

  // A step is good for one use: buoc was spent on turning the factor on, while buoc + 1 is new and
  // still accepted with the clock at buoc.
  EXPECT_EQ(ketQua(dangNhap("xem", "mat-khau-xem", maTotp(khoaGoc, buoc))), "sai")
      << "the code that turned it on is used";
  EXPECT_EQ(ketQua(dangNhap("xem", "mat-khau-xem", maTotp(khoaGoc, buoc + 1))), "vao");

  web::TraLoi tatSai =
      guiNhu("phien-xem", post("/taikhoan", {{"viec", "tat_totp"}, {"ma", "123"}}));
  EXPECT_EQ(thongBao("phien-xem", tatSai).rfind("loi: ", 0), 0u);
  EXPECT_FALSE(cfg.DsTaiKhoan[1].Totp.empty());
  // The logins above took TOTP codes and no recovery code, so ma[4] is unused. Turning the factor
  // off clears the other codes along with the secret.
  guiNhu("phien-xem", post("/taikhoan", {{"viec", "tat_totp"}, {"ma", ma[4]}}));
  EXPECT_TRUE(cfg.DsTaiKhoan[1].Totp.empty()) << "a recovery code turns it off too";
  EXPECT_TRUE(cfg.DsTaiKhoan[1].MaDuPhong.empty());
}

TEST_F(TaiKhoanTrang, AdministratorsManageTheOtherAccounts) {
  struct Buoc {
    const char* moTa;
    web::CapGiaTri form;
    const char* thongBao;  // the start of the notice
  };
  // The steps share one configuration and their order counts: Moi has to be added before its role
  // can change, and the checks after the loop read the final state.
  const Buoc cac[] = {
      {"a short password",
       {{"viec", "them"}, {"ten", "moi"}, {"vai_tro", "chi_xem"}, {"mat_khau", "ngan"}},
       "loi: Mật khẩu phải có ít nhất 8 ký tự"},
      {"an unknown role",
       {{"viec", "them"}, {"ten", "moi"}, {"vai_tro", "chu"}, {"mat_khau", "12345678"}},
       "loi: Vai trò không hợp lệ"},
      {"the primary's name",
       {{"viec", "them"}, {"ten", "admin"}, {"vai_tro", "chi_xem"}, {"mat_khau", "12345678"}},
       "loi: Đã có tài khoản «admin»"},
      {"a name too long",
       {{"viec", "them"},
        {"ten", std::string(65, 'a')},
        {"vai_tro", "chi_xem"},
        {"mat_khau", "12345678"}},
       "loi: Tên đăng nhập phải có 1–64 ký tự"},
      {"added",
       {{"viec", "them"}, {"ten", "Moi"}, {"vai_tro", "chi_xem"}, {"mat_khau", "12345678"}},
       "tb: Đã thêm tài khoản «Moi»"},
      {"the primary's role",
       {{"viec", "vai_tro"}, {"ten", "admin"}, {"vai_tro", "chi_xem"}},
       "loi: Tài khoản quản trị chính luôn là quản trị"},
      {"its own role",
       {{"viec", "vai_tro"}, {"ten", "qt2"}, {"vai_tro", "chi_xem"}},
       "loi: Không tự đổi vai trò"},
      {"removing the primary",
       {{"viec", "xoa"}, {"ten", "admin"}},
       "loi: Tài khoản quản trị chính"},
      {"another's role",
       {{"viec", "vai_tro"}, {"ten", "Moi"}, {"vai_tro", "quan_tri"}},
       "tb: Đã đổi vai trò của «Moi»"},
  };
  for (const Buoc& b : cac) {
    web::TraLoi w = guiNhu("phien-qt2", post("/taikhoan/sua", b.form));
    // Refusals redirect just as successes do, so the notice is what tells them apart.
    ASSERT_EQ(w.trangThai, 303) << b.moTa;
    std::string tb = thongBao("phien-qt2", w);
    EXPECT_EQ(tb.rfind(b.thongBao, 0), 0u) << b.moTa << ": " << tb;
  }
  std::optional<TaiKhoan> moi = timTaiKhoan(cfg, "Moi");
  ASSERT_TRUE(moi);
  EXPECT_EQ(moi->VaiTro, kVaiTroQuanTri);
  EXPECT_EQ(timTaiKhoan(cfg, "admin")->VaiTro, kVaiTroQuanTri);
  EXPECT_EQ(ketQua(dangNhap("Moi", "12345678")), "vao");
  EXPECT_TRUE(co(mt.nhatKy(), "Them tai khoan: Moi vai_tro=chi_xem tai_khoan=qt2"));
  EXPECT_TRUE(co(mt.nhatKy(), "Doi vai tro tai khoan: Moi vai_tro=quan_tri tai_khoan=qt2"));
  EXPECT_FALSE(co(mt.nhatKy(), "12345678")) << "never a password";
}

// A name is refused, never changed: the name kept is the one typed at
// login, and the file it is saved in loads again.
TEST_F(TaiKhoanTrang, ANewAccountIsRefusedANameTheFileWouldHoldOtherwise) {
  const std::string kKyTu = "loi: Tên đăng nhập phải có 1–64 ký tự, không có ký tự điều khiển";
  // Zero-width space and byte order mark count as blanks at the ends, and a direction override
  // inside as a control character. Names are compared by case, so Admin may stand beside admin,
  // and a blank inside a name is allowed.
  const struct {
    std::string ten;
    std::string thongBao;  // the start of the notice
  } bang[] = {
      {"bad\xFFname", "loi: Tên đăng nhập có byte không phải UTF-8: chưa thêm."},
      {"bad\xFEname", "loi: Tên đăng nhập có byte không phải UTF-8: chưa thêm."},
      {"qt2 ", "loi: Tên đăng nhập không được bắt đầu hay kết thúc bằng khoảng trắng"},
      {" qt2", "loi: Tên đăng nhập không được bắt đầu hay kết thúc bằng khoảng trắng"},
      {"\u200B", "loi: Tên đăng nhập không được bắt đầu hay kết thúc bằng khoảng trắng"},
      {"\uFEFF", "loi: Tên đăng nhập không được bắt đầu hay kết thúc bằng khoảng trắng"},
      {"q\u202Et2", kKyTu},
      {"Admin", "tb: Đã thêm tài khoản «Admin»."},
      {"bob tu=8.8.8.8", "tb: Đã thêm tài khoản «bob tu=8.8.8.8»."},
  };
  for (const auto& c : bang) {
    web::TraLoi w = guiNhu("phien-qt2", post("/taikhoan/sua", {{"viec", "them"},
                                                               {"ten", c.ten},
                                                               {"vai_tro", "chi_xem"},
                                                               {"mat_khau", "matkhau123"}}));
    std::string tb = thongBao("phien-qt2", w);
    EXPECT_EQ(tb.rfind(c.thongBao, 0), 0u) << c.ten << ": " << tb;
  }
  // A second registry loads the file the first one saved, so a name that the file could not hold
  // unchanged would show here. None of the refused names is in the list, and the order is that of
  // adding.
  SoDangKy doc(mt, duLieu());
  ASSERT_FALSE(doc.napCauHinh());
  std::vector<std::string> ten;
  for (const TaiKhoan& tk : doc.banSao().DsTaiKhoan) ten.push_back(tk.Ten);
  EXPECT_EQ(ten, (std::vector<std::string>{"qt2", "xem", "Admin", "bob tu=8.8.8.8"}));
  EXPECT_EQ(ketQua(dangNhap("bob tu=8.8.8.8", "matkhau123")), "vao");
}

// Removing an account, or changing its password or role, ends its
// sessions and no one else's.
TEST_F(TaiKhoanTrang, ChangesToAnAccountEndItsSessions) {
  struct Ca {
    web::CapGiaTri form;
    const char* dong;
  };
  // Removal comes last, as the cases before it need the account xem.
  const Ca cac[] = {
      {{{"viec", "dat_mat_khau"}, {"ten", "xem"}, {"mat_khau", "mat khau moi"}},
       "Dat lai mat khau tai khoan: xem tai_khoan=qt2"},
      {{{"viec", "vai_tro"}, {"ten", "xem"}, {"vai_tro", "quan_tri"}},
       "Doi vai tro tai khoan: xem vai_tro=quan_tri tai_khoan=qt2"},
      {{{"viec", "xoa"}, {"ten", "xem"}}, "Xoa tai khoan: xem tai_khoan=qt2"},
  };
  for (const Ca& ca : cac) {
    // Opened again in each round, since the round before ended phien-xem; phien-admin is the
    // bystander that must survive.
    ud.phien().nhanPhien("phien-xem", "xem");
    ud.phien().nhanPhien("phien-admin", "admin");
    guiNhu("phien-qt2", post("/taikhoan/sua", ca.form));
    EXPECT_FALSE(ud.phien().daDangNhap(voiCookie(get("/"), "rededo_sess=phien-xem"))) << ca.dong;
    EXPECT_TRUE(ud.phien().daDangNhap(voiCookie(get("/"), "rededo_sess=phien-admin"))) << ca.dong;
    EXPECT_TRUE(co(mt.nhatKy(), ca.dong)) << ca.dong;
  }
  EXPECT_FALSE(timTaiKhoan(cfg, "xem"));
}

TEST_F(TaiKhoanTrang, SessionsAreListedAndEndedByWhoMay) {
  ud.phien().nhanPhien("phien-admin", "admin", "10.9.9.9");
  std::string xem = guiNhu("phien-xem", get("/taikhoan")).than;
  EXPECT_TRUE(co(xem, "phiên này"));
  EXPECT_FALSE(co(xem, "10.9.9.9")) << "a view-only account sees its own sessions only";
  EXPECT_FALSE(co(xem, "ds-tai-khoan")) << "nor the accounts";
  std::string qt = guiNhu("phien-qt2", get("/taikhoan")).than;
  EXPECT_TRUE(co(qt, "10.9.9.9")) << "an administrator sees every session";
  EXPECT_TRUE(co(qt, "id=\"ds-tai-khoan\""));

  // The form names a session by an id taken from its cookie, not by the token. The same id is
  // posted first by xem, to no effect, then by an administrator.
  const std::string idAdmin = web::BoPhien::idCua(voiCookie(get("/"), "rededo_sess=phien-admin"));
  guiNhu("phien-xem", post("/taikhoan", {{"viec", "ket_thuc"}, {"id", idAdmin}}));
  EXPECT_TRUE(ud.phien().daDangNhap(voiCookie(get("/"), "rededo_sess=phien-admin")))
      << "not its session to end";
  guiNhu("phien-qt2", post("/taikhoan/sua", {{"viec", "ket_thuc"}, {"id", idAdmin}}));
  EXPECT_FALSE(ud.phien().daDangNhap(voiCookie(get("/"), "rededo_sess=phien-admin")));
  EXPECT_TRUE(co(mt.nhatKy(), "Ket thuc phien: admin tai_khoan=qt2"));

  ud.phien().nhanPhien("phien-xem-2", "xem");
  // Ends the other sessions of the account that asks, here phien-xem-2, and leaves its own and
  // qt2's open.
  guiNhu("phien-xem", post("/taikhoan", {{"viec", "ket_thuc_khac"}}));
  EXPECT_FALSE(ud.phien().daDangNhap(voiCookie(get("/"), "rededo_sess=phien-xem-2")));
  EXPECT_TRUE(ud.phien().daDangNhap(voiCookie(get("/"), "rededo_sess=phien-xem")));
  EXPECT_TRUE(ud.phien().daDangNhap(voiCookie(get("/"), "rededo_sess=phien-qt2")));
}

TEST_F(TaiKhoanTrang, AnAccountChangesItsOwnPasswordWithTheCurrentOne) {
  ud.phien().nhanPhien("phien-xem-2", "xem");
  // Posts the form as xem and returns the notice. The calls below depend on order: the first two
  // are refused, so mat-khau-xem is still the current password for the third.
  auto doi = [&](const std::string& hienTai, const std::string& moi, const std::string& lai) {
    return thongBao("phien-xem",
                    guiNhu("phien-xem", post("/taikhoan", {{"viec", "doi_mat_khau"},
                                                           {"mat_khau_hien_tai", hienTai},
                                                           {"mat_khau_moi", moi},
                                                           {"mat_khau_nhap_lai", lai}})));
  };
  EXPECT_EQ(
      doi("sai", "mat khau moi", "mat khau moi").rfind("loi: Mật khẩu hiện tại không đúng", 0), 0u);
  EXPECT_EQ(doi("mat-khau-xem", "mat khau moi", "khac").rfind("loi: Hai lần nhập", 0), 0u);
  EXPECT_EQ(doi("mat-khau-xem", "mat khau moi", "mat khau moi").rfind("tb: Đã đổi mật khẩu", 0),
            0u);
  EXPECT_EQ(ketQua(dangNhap("xem", "mat khau moi")), "vao");
  // The change ends the account's other session but keeps the one it was made in, so the user
  // stays logged in.
  EXPECT_FALSE(ud.phien().daDangNhap(voiCookie(get("/"), "rededo_sess=phien-xem-2")));
  EXPECT_TRUE(ud.phien().daDangNhap(voiCookie(get("/"), "rededo_sess=phien-xem")));
}

}  // namespace
