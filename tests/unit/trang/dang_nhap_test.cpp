// The login route with its limit per client address, and the log lines of
// logins and logouts.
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

int64_t gioGia = 0;
int64_t dongHoGia() { return gioGia; }
constexpr int64_t kGiay = 1000000000LL;
const char* const kMatKhau = "mat-khau-dung";

bool co(const std::string& s, const std::string& phan) { return s.find(phan) != std::string::npos; }

class DangNhap : public TrangWeb {
 protected:
  void SetUp() override {
    TrangWeb::SetUp();
    cfg.AdminSalt = "SALTSALTSALTSALT";
    cfg.AdminHash = bamMatKhau(kMatKhau, cfg.AdminSalt);
    gioGia = 100 * kGiay;
    dongHo = dongHoGia;
    nhatKy = file("nhat_ky.txt");
    KetQua<platform::FileGhiNoi> f = platform::FileGhiNoi::mo(nhatKy, 0600);
    ASSERT_FALSE(f.loi);
    fileNhatKy = std::move(f.giaTri);
    platform::datFileNhatKy(&fileNhatKy);
  }
  void TearDown() override {
    platform::datFileNhatKy(nullptr);
    fileNhatKy.dong();
    TrangWeb::TearDown();
  }

  web::TraLoi dangNhap(const std::string& diaChi, const std::string& user,
                       const std::string& pass) {
    web::YeuCau r = post("/login", {{"user", user}, {"pass", pass}});
    r.diaChiKhach = diaChi;
    web::TraLoi w;
    web::xuLyLogin(ud, r, w);
    return w;
  }
  static std::string ketQua(const web::TraLoi& w) {
    if (w.trangThai == 303) return "vao";
    if (w.trangThai == 429) return "tu choi " + tieuDe(w, "Retry-After");
    bool sai = co(w.than, "Sai tai khoan hoac mat khau");
    bool cho = co(w.than, "Đăng nhập sai quá nhiều lần");
    return std::string(sai ? "sai" : "?") + (cho ? " cho" : "");
  }
  // The log's lines without their time stamps.
  std::vector<std::string> dongNhatKy() const {
    std::vector<std::string> ra;
    std::string s = kiem_thu::docHet(nhatKy);
    size_t i = 0;
    while (i < s.size()) {
      size_t ket = s.find('\n', i);
      std::string dong = s.substr(i, ket - i);
      ra.push_back(dong.size() > 20 ? dong.substr(20) : dong);
      i = ket == std::string::npos ? s.size() : ket + 1;
    }
    return ra;
  }

  std::string nhatKy;
  platform::FileGhiNoi fileNhatKy;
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
      {"10.0.0.2", "admin", "sai", 0, "sai"},                  // another address is free
      {"10.0.0.1", "admin", "sai", 1, "sai cho"},              // sixth failure: 2 s
      {"10.0.0.1", "admin", kMatKhau, 1, "tu choi 1"},
      {"10.0.0.1", "admin", kMatKhau, 1, "vao"},
      {"10.0.0.1", "admin", "sai", 0, "sai"},  // the count starts again
      {"10.0.0.2", "admin", kMatKhau, 0, "vao"},
  };
  int i = 0;
  for (const Buoc& b : cac) {
    gioGia += b.troiQua * kGiay;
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

TEST_F(DangNhap, EachOutcomeIsLoggedWithTheAddressNeverWhatWasTyped) {
  for (int i = 0; i < 5; ++i) dangNhap("10.0.0.9", "admin", "doan-mo-" + std::to_string(i));
  dangNhap("::ffff:10.0.0.9", "admin", kMatKhau);
  gioGia += kGiay;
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
  std::string tatCa = kiem_thu::docHet(nhatKy);
  for (const std::string& biMat : {std::string(kMatKhau), std::string("doan-mo"), cfg.AdminHash,
                                   cookie.substr(cookie.find('=') + 1)}) {
    EXPECT_FALSE(co(tatCa, biMat)) << biMat;
  }
}

}  // namespace
