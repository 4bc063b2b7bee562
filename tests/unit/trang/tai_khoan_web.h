// A fixture for the accounts: the primary administrator "admin", a second
// administrator "qt2" and a view-only "xem", each with its own password;
// the wall clock at a known TOTP step; logins and requests through the
// routes, as the browser sends them.
#pragma once

#include <string>

#include "data/mat_ma.h"
#include "data/tai_khoan.h"
#include "data/totp.h"
#include "trang/trang_web.h"

namespace kiem_thu {

class TaiKhoanWeb : public TrangWeb {
 protected:
  static constexpr int64_t kGiay = 1000000000LL;
  // RFC 6238's key; the wall clock starts at 1111111111 s, inside step
  // 0x23523ED (1111111110-1111111139).
  static constexpr const char* kKhoaRfc = "12345678901234567890";
  static constexpr int64_t kBatDauGiay = 1111111111;

  void SetUp() override {
    TrangWeb::SetUp();
    if (boQua) return;
    cfg.AdminSalt = "SALTSALTSALTSALT";
    cfg.AdminHash = bamMatKhau("mat-khau-admin", cfg.AdminSalt);
    cfg.DsTaiKhoan = {taiKhoan("qt2", kVaiTroQuanTri), taiKhoan("xem", kVaiTroChiXem)};
    mt.datUnixNano(kBatDauGiay * kGiay);
    mt.datDonDieu(100 * kGiay);
    ud.phien().nhanPhien("phien-qt2", "qt2");
    ud.phien().nhanPhien("phien-xem", "xem");
  }

  // A further account whose password is "mat-khau-<ten>".
  static TaiKhoan taiKhoan(const std::string& ten, const std::string& vaiTro) {
    TaiKhoan tk;
    tk.Ten = ten;
    tk.Salt = "salt-" + ten;
    tk.Hash = bamMatKhau("mat-khau-" + ten, tk.Salt);
    tk.VaiTro = vaiTro;
    return tk;
  }

  // The code an authenticator shows now, or lech steps away.
  std::string maBayGio(int lech = 0) const {
    return maTotp(kKhoaRfc, buocTotp(kBatDauGiay) + lech);
  }

  web::TraLoi gui(const web::YeuCau& r) {
    web::TraLoi w;
    ud.phucVu(r, w);
    return w;
  }
  web::TraLoi dangNhap(const std::string& user, const std::string& pass, const std::string& ma = "",
                       const std::string& diaChi = "10.0.0.1") {
    web::YeuCau r = post("/login", {{"user", user}, {"pass", pass}, {"ma", ma}});
    r.diaChiKhach = diaChi;
    return gui(r);
  }
  // "vao" for a login, "sai" for the failure page, "cho" when refused.
  static std::string ketQua(const web::TraLoi& w) {
    if (w.trangThai == 303) return "vao";
    if (w.trangThai == 429) return "cho";
    if (w.than.find("Sai tai khoan hoac mat khau") != std::string::npos) return "sai";
    return "? " + std::to_string(w.trangThai);
  }
  // The session cookie a login set, "rededo_sess=...".
  static std::string cookiePhien(const web::TraLoi& w) {
    for (const auto& [k, v] : w.tieuDe) {
      if (k == "Set-Cookie" && v.rfind("rededo_sess=", 0) == 0) return v.substr(0, v.find(';'));
    }
    return "";
  }
  static web::YeuCau voiCookie(web::YeuCau r, const std::string& cookie) {
    r.tieuDe.emplace_back("Cookie", cookie);
    return r;
  }
  static bool co(const std::string& s, const std::string& phan) {
    return s.find(phan) != std::string::npos;
  }
};

}  // namespace kiem_thu
