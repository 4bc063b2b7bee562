// A fixture for the page and action handlers: a fresh data folder and record,
// stand-in WireGuard tools (none installed unless a test puts them in place,
// so an apply only writes the server files), the page set, and requests as a
// browser sends them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "data/cau_hinh.h"
#include "data/may_khach.h"
#include "may_chu/http.h"
#include "trang/thong_bao.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"
#include "support/lich_su_gia.h"
#include "wg/cong_cu_gia.h"

namespace kiem_thu {

inline const char* const kHost = "127.0.0.1:8777";

class TrangWeb : public CongCuGia {
 protected:
  void SetUp() override {
    CongCuGia::SetUp();
    if (boQua) return;
    cfg.AdminUser = "admin";
    cfg.DiaChiWeb = kHost;
    ASSERT_FALSE(ud.napMau());
    // The session of trongPhien's cookie, as the administrator's login made it.
    ud.phien().nhanPhien("phien-thu", "admin");
  }

  // The sessions', the login limiter's and the gate's clock is mt's
  // monotonic one: a test may set it.
  LichSuGia lichSu;  // what the pages read and the actions store
  web::UngDungWeb ud{mt, so, wg, &lichSu};

  // A request with the path and query of url, from this site's own page.
  static web::YeuCau yeuCau(const std::string& phuongThuc, const std::string& url,
                            web::CapGiaTri than = {}) {
    web::YeuCau r;
    r.phuongThuc = phuongThuc;
    size_t hoi = url.find('?');
    r.duongDan = r.duongDanGoc = url.substr(0, hoi);
    if (hoi != std::string::npos) r.truyVan = url.substr(hoi + 1);
    r.giaTriTruyVan = web::phanTichTruyVan(r.truyVan);
    r.giaTriThan = std::move(than);
    r.tieuDe = {{"Host", kHost}};
    if (phuongThuc == "POST") r.tieuDe.emplace_back("Origin", std::string("http://") + kHost);
    return r;
  }
  static web::YeuCau get(const std::string& url) { return yeuCau("GET", url); }
  static web::YeuCau post(const std::string& url, web::CapGiaTri than = {}) {
    return yeuCau("POST", url, std::move(than));
  }

  // r with a session cookie, as a logged-in browser sends it.
  static web::YeuCau trongPhien(web::YeuCau r, const std::string& phien = "phien-thu") {
    r.tieuDe.emplace_back("Cookie", "rededo_sess=" + phien);
    return r;
  }
  // The notice cookie an action's answer sets, as the dashboard of the
  // session phien reads it; nullopt when there is none or it is not valid.
  static std::optional<web::ThongBaoViec> thongBaoViec(const web::TraLoi& w,
                                                       const std::string& phien = "phien-thu") {
    for (const auto& [k, v] : w.tieuDe) {
      std::string dau = std::string(web::kTenCookieThongBao) + "=";
      if (k != "Set-Cookie" || v.rfind(dau, 0) != 0) continue;
      web::YeuCau r = trongPhien(get("/"), phien);
      r.tieuDe.emplace_back("Cookie", v.substr(0, v.find(';')));
      web::TraLoi bo;
      return web::layThongBao(r, bo);
    }
    return std::nullopt;
  }

  // The notice a redirect to the dashboard carries ("" for none): an action's
  // in its cookie (for the session "phien-thu"), the apply button's in `tb`.
  static std::string thongBaoCua(const web::TraLoi& w) {
    if (std::optional<web::ThongBaoViec> tb = thongBaoViec(w)) return tb->chu;
    std::string noiDen = tieuDe(w, "Location");
    if (noiDen.rfind("/?", 0) != 0) return "";
    for (const auto& [k, v] : web::phanTichTruyVan(noiDen.substr(2))) {
      if (k == "tb") return v;
    }
    return "";
  }

  static std::string tieuDe(const web::TraLoi& w, const std::string& ten) {
    for (const auto& [k, v] : w.tieuDe) {
      if (k == ten) return v;
    }
    return "";
  }

  std::string them(const std::string& ten, const std::string& ghiChu = "") {
    KetQua<MayKhach> m = themMayKhach(so, ten, ghiChu);
    EXPECT_FALSE(m.loi) << m.loi.text();
    return m.giaTri.Id;
  }

  // The server file that every apply writes (the tunnel is "rededo").
  std::string fileMayChu() const { return docHet(file("rededo.conf")); }
  void xoaFileMayChu() const { std::remove(file("rededo.conf").c_str()); }
};

}  // namespace kiem_thu
