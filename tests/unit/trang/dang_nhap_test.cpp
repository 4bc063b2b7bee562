// The login route with its limits (per address, per user name, per device),
// the refusal of logins from other sites, and the log lines of logins and
// logouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/mat_ma.h"
#include "platform/files.h"
#include "platform/nhat_ky.h"
#include "trang/phien.h"
#include "trang/trang_web.h"

namespace {

using kiem_thu::TrangWeb;

constexpr int64_t kGiay = 1000000000LL;
const char* const kMatKhau = "mat-khau-dung";

bool co(const std::string& s, const std::string& phan) { return s.find(phan) != std::string::npos; }

class DangNhap : public TrangWeb {
 protected:
  void SetUp() override {
    TrangWeb::SetUp();
    cfg.AdminSalt = "SALTSALTSALTSALT";
    cfg.AdminHash = bamMatKhau(kMatKhau, cfg.AdminSalt);
    mt.datDonDieu(100 * kGiay);
  }

  // A login from diaChi; with a device cookie when thietBi is not empty, from
  // another site's page when nguon is.
  web::TraLoi dangNhap(const std::string& diaChi, const std::string& user, const std::string& pass,
                       const std::string& thietBi = "", const std::string& nguon = "") {
    web::YeuCau r = post("/login", {{"user", user}, {"pass", pass}});
    r.diaChiKhach = diaChi;
    if (!thietBi.empty()) r.tieuDe.emplace_back("Cookie", "rededo_thietbi=" + thietBi);
    if (!nguon.empty()) {
      for (auto& [k, v] : r.tieuDe) {
        if (k == "Origin") v = nguon;
      }
    }
    web::TraLoi w;
    ud.phucVu(r, w);
    return w;
  }
  // The device cookie a right login gives.
  static std::string cookieThietBi(const web::TraLoi& w) {
    for (const auto& [k, v] : w.tieuDe) {
      if (k == "Set-Cookie" && v.rfind("rededo_thietbi=", 0) == 0) {
        return v.substr(15, v.find(';') - 15);
      }
    }
    return "";
  }
  static std::string ketQua(const web::TraLoi& w) {
    if (w.trangThai == 303) return "vao";
    if (w.trangThai == 429) return "tu choi " + tieuDe(w, "Retry-After");
    bool sai = co(w.than, "Sai tai khoan hoac mat khau");
    bool cho = co(w.than, "Đăng nhập sai quá nhiều lần");
    return std::string(sai ? "sai" : "?") + (cho ? " cho" : "");
  }
  // The log's lines without their time stamps.
  std::vector<std::string> dongNhatKy() const { return mt.dongNhatKy(); }
};

TEST_F(DangNhap, FailuresWaitsAndResetPerAddress) {
  struct Buoc {
    const char* diaChi;
    const char* user;
    const char* pass;
    int64_t troiQua;  // seconds before this step
    const char* ketQua;
  };
  const Buoc cac[] = {
      {"10.0.0.1", "admin", "sai", 0, "sai"},
      {"10.0.0.1", "khac", kMatKhau, 0, "sai"},
      {"10.0.0.1", "admin", "sai", 0, "sai"},
      {"10.0.0.1", "admin", "sai", 0, "sai"},
      {"10.0.0.1", "admin", "sai", 0, "sai cho"},  // fifth: the page tells the wait
      {"10.0.0.1", "admin", kMatKhau, 0, "tu choi 1"},
      {"::ffff:10.0.0.1", "admin", kMatKhau, 0, "tu choi 1"},  // the same client
      {"10.0.0.2", "admin", "sai", 0, "sai cho"},  // another address: its fifth for the name
      {"10.0.0.1", "admin", "sai", 1, "sai cho"},  // sixth failure: 2 s
      {"10.0.0.1", "admin", kMatKhau, 1, "tu choi 1"},
      {"10.0.0.1", "admin", kMatKhau, 1, "vao"},
      {"10.0.0.1", "admin", "sai", 0, "sai"},  // the count starts again
      {"10.0.0.2", "admin", kMatKhau, 0, "vao"},
  };
  int i = 0;
  for (const Buoc& b : cac) {
    mt.themThoiGian(b.troiQua * kGiay);
    web::TraLoi w = dangNhap(b.diaChi, b.user, b.pass);
    EXPECT_EQ(ketQua(w), b.ketQua) << "step " << i;
    if (w.trangThai == 429) {
      EXPECT_TRUE(co(w.than, "Đăng nhập sai quá nhiều lần. Vui lòng thử lại sau " +
                                 tieuDe(w, "Retry-After") + " giây."))
          << w.than;
      EXPECT_TRUE(co(w.than, "name=\"pass\"")) << "the form is still there";
      EXPECT_EQ(tieuDe(w, "Set-Cookie"), "");
    }
    ++i;
  }
}

// What each login counts against: the address (every loopback address is
// one), the user name from any address, or a valid device cookie's device
// alone. A right login clears the address and the name.
TEST_F(DangNhap, LimitsPerAddressUserNameAndDevice) {
  web::TraLoi vao = dangNhap("10.9.9.9", "admin", kMatKhau);
  ASSERT_EQ(vao.trangThai, 303);
  const std::string tb = cookieThietBi(vao);
  ASSERT_FALSE(tb.empty());
  std::string tbGia = tb;
  tbGia.back() = tbGia.back() == '0' ? '1' : '0';
  struct Buoc {
    const char* moTa;
    const char* diaChi;
    const char* user;
    const char* pass;
    std::string thietBi;
    int64_t troiQua;
    const char* ketQua;
  };
  const Buoc cac[] = {
      {"loopback 1", "127.0.0.1", "x1", "sai", "", 0, "sai"},
      {"loopback 2", "127.0.0.2", "x2", "sai", "", 0, "sai"},
      {"loopback 3", "127.5.6.7", "x3", "sai", "", 0, "sai"},
      {"loopback 4", "::1", "x4", "sai", "", 0, "sai"},
      {"loopback 5", "::ffff:127.0.0.9", "x5", "sai", "", 0, "sai cho"},
      {"another 127.x is the same", "127.0.0.3", "admin", kMatKhau, "", 0, "tu choi 1"},
      {"the device is not", "127.0.0.3", "admin", kMatKhau, tb, 0, "vao"},
      {"which cleared the address", "127.0.0.3", "x6", "sai", "", 0, "sai"},
      {"name from many addresses 1", "10.0.0.1", "admin", "sai", "", 0, "sai"},
      {"name from many addresses 2", "10.0.0.2", "admin", "sai", "", 0, "sai"},
      {"name from many addresses 3", "10.0.0.3", "admin", "sai", "", 0, "sai"},
      {"name from many addresses 4", "10.0.0.4", "admin", "sai", "", 0, "sai"},
      {"name from many addresses 5", "10.0.0.5", "admin", "sai", "", 0, "sai cho"},
      {"the name waits everywhere", "10.0.0.6", "admin", kMatKhau, "", 0, "tu choi 1"},
      {"another name does not", "10.0.0.6", "khac", "sai", "", 0, "sai"},
      {"a forged cookie counts for nothing", "10.0.0.7", "admin", kMatKhau, tbGia, 0, "tu choi 1"},
      {"another name's cookie neither", "10.0.0.7", "khac", "sai", tb, 0, "sai"},
      {"the device still gets in", "10.0.0.7", "admin", kMatKhau, tb, 0, "vao"},
      {"and cleared the name", "10.0.0.8", "admin", "sai", "", 0, "sai"},
  };
  int i = 0;
  for (const Buoc& b : cac) {
    mt.themThoiGian(b.troiQua * kGiay);
    EXPECT_EQ(ketQua(dangNhap(b.diaChi, b.user, b.pass, b.thietBi)), b.ketQua)
        << i << " " << b.moTa;
    ++i;
  }
}

// Failures carried by a device cookie count against that device only: they
// wait there, and the address and the name stay free.
TEST_F(DangNhap, FailuresWithADeviceCookieCountAgainstTheDeviceAlone) {
  web::TraLoi vao = dangNhap("10.0.0.1", "admin", kMatKhau);
  const std::string tb = cookieThietBi(vao);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(ketQua(dangNhap("10.0.0.1", "admin", "sai", tb)), i == 5 ? "sai cho" : "sai") << i;
  }
  EXPECT_EQ(ketQua(dangNhap("10.0.0.1", "admin", kMatKhau, tb)), "tu choi 1");
  EXPECT_EQ(ketQua(dangNhap("10.0.0.1", "admin", kMatKhau)), "vao");
  mt.themThoiGian(kGiay);
  web::TraLoi lai = dangNhap("10.0.0.1", "admin", kMatKhau, tb);
  EXPECT_EQ(ketQua(lai), "vao");
  EXPECT_EQ(cookieThietBi(lai), tb) << "the same device keeps its cookie";
  std::string setCookie;
  for (const auto& [k, v] : lai.tieuDe) {
    if (k == "Set-Cookie" && v.rfind("rededo_thietbi=", 0) == 0) setCookie = v;
  }
  EXPECT_EQ(setCookie,
            "rededo_thietbi=" + tb + "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict");
}

// A login posted by another site's page (another port of this machine
// included) is refused before it is counted or checked: a foreign page cannot
// lock the administrator out, nor log in with a guessed password.
TEST_F(DangNhap, LoginsFromOtherSitesAreRefusedUncountedAndUnchecked) {
  for (const char* nguon : {"http://evil.example", "http://127.0.0.1:9999", "null"}) {
    for (int i = 0; i < 12; ++i) {
      web::TraLoi w = dangNhap("127.0.0.1", "admin", i == 11 ? kMatKhau : "sai", "", nguon);
      EXPECT_EQ(w.trangThai, 403) << nguon;
      EXPECT_EQ(tieuDe(w, "Set-Cookie"), "") << nguon;
    }
  }
  web::YeuCau r = post("/login", {{"user", "admin"}, {"pass", kMatKhau}});
  r.diaChiKhach = "127.0.0.1";
  r.tieuDe.emplace_back("Sec-Fetch-Site", "cross-site");
  web::TraLoi w;
  ud.phucVu(r, w);
  EXPECT_EQ(w.trangThai, 403) << "the browser says it came from elsewhere";
  EXPECT_EQ(ud.gioiHan().soDiaChi(), 0u) << "nothing counted";
  EXPECT_EQ(ketQua(dangNhap("127.0.0.1", "admin", kMatKhau)), "vao");

  web::YeuCau ra = get("/logout");
  ra.tieuDe.emplace_back("Cookie", "rededo_sess=abc");
  ra.tieuDe.emplace_back("Sec-Fetch-Site", "same-site");
  web::TraLoi wr;
  web::xuLyDangXuat(ud, ra, wr);
  EXPECT_EQ(wr.trangThai, 403) << "logout from another port's page";
}

// A flood of refused logins writes one line per address every ten seconds,
// with the number of refusals left out.
TEST_F(DangNhap, RefusalsAreLoggedAtMostOncePerAddressEveryTenSeconds) {
  for (int i = 0; i < 5; ++i) dangNhap("127.0.0.1", "x", "sai");
  for (int i = 0; i < 200; ++i) {
    dangNhap("127.0.0." + std::to_string(i % 3 + 1), "admin", kMatKhau);
    dangNhap("127.0.0.1", "admin", "sai", "", "http://evil.example");
  }
  mt.themThoiGian(10 * kGiay);
  dangNhap("127.0.0.2", "admin", "sai", "", "http://evil.example");
  std::vector<std::string> dong = dongNhatKy();
  std::vector<std::string> tuChoi;
  for (const std::string& d : dong) {
    if (d.rfind("Tu choi", 0) == 0) tuChoi.push_back(d);
  }
  const std::vector<std::string> mongDoi = {
      "Tu choi dang nhap tu 127.0.0.1: qua nhieu lan sai, con 1 giay",
      "Tu choi dang nhap tu 127.0.0.2: gui tu trang khac (them 399 lan tu choi khong ghi)",
  };
  EXPECT_EQ(tuChoi, mongDoi);
}

TEST_F(DangNhap, EachOutcomeIsLoggedWithTheAddressNeverWhatWasTyped) {
  for (int i = 0; i < 5; ++i) dangNhap("10.0.0.9", "admin", "doan-mo-" + std::to_string(i));
  dangNhap("::ffff:10.0.0.9", "admin", kMatKhau);
  mt.themThoiGian(kGiay);
  web::TraLoi vao = dangNhap("10.0.0.9", "admin", kMatKhau);
  ASSERT_EQ(vao.trangThai, 303);
  std::string cookie = tieuDe(vao, "Set-Cookie");
  cookie = cookie.substr(0, cookie.find(';'));

  web::YeuCau ra = get("/logout");
  ra.diaChiKhach = "10.0.0.9";
  ra.tieuDe.emplace_back("Cookie", cookie);
  web::TraLoi w;
  web::xuLyDangXuat(ud, ra, w);
  web::xuLyDangXuat(ud, ra, w);  // no session any more: nothing to log

  const std::vector<std::string> mongDoi = {
      "Dang nhap sai tu 10.0.0.9, lan thu 1 lien tiep",
      "Dang nhap sai tu 10.0.0.9, lan thu 2 lien tiep",
      "Dang nhap sai tu 10.0.0.9, lan thu 3 lien tiep",
      "Dang nhap sai tu 10.0.0.9, lan thu 4 lien tiep",
      "Dang nhap sai tu 10.0.0.9, lan thu 5 lien tiep",
      "Tu choi dang nhap tu 10.0.0.9: qua nhieu lan sai, con 1 giay",
      "Dang nhap thanh cong tu 10.0.0.9",
      "Dang xuat tu 10.0.0.9",
  };
  EXPECT_EQ(dongNhatKy(), mongDoi);
  std::string tatCa = mt.nhatKy();
  for (const std::string& biMat : {std::string(kMatKhau), std::string("doan-mo"), cfg.AdminHash,
                                   cookie.substr(cookie.find('=') + 1)}) {
    EXPECT_FALSE(co(tatCa, biMat)) << biMat;
  }
}

TEST_F(DangNhap, AFailedLoginKeepsTheUserNameAndFocusesThePassword) {
  web::TraLoi w = dangNhap("127.0.0.1", "quan \"tri\"", "sai");
  EXPECT_TRUE(co(w.than, "name=\"user\" value=\"quan &quot;tri&quot;\" autocomplete=\"username\">"))
      << w.than;
  EXPECT_TRUE(co(w.than, "name=\"pass\" autocomplete=\"current-password\" autofocus>"));
  // Refused for waiting, the name stays as well.
  for (int i = 0; i < 6; ++i) w = dangNhap("127.0.0.1", "admin", "sai");
  ASSERT_EQ(w.trangThai, 429);
  EXPECT_TRUE(co(w.than, "name=\"user\" value=\"admin\""));
}

}  // namespace
