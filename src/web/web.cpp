/*
 * Assembles the server and then blocks in it; if the pages fail to load, nothing listens. A
 * request passes through baoVe, then the route table, then canDangNhap on guarded routes, before
 * its handler runs. The table is a local of batDauWeb, captured by reference, so it must outlive
 * all serving.
 */
#include "web/web.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "data/cau_hinh.h"
#include "web/bao_ve.h"
#include "web/bo_cai_http.h"
#include "web/dinh_tuyen.h"
#include "web/may_chu.h"
#include "web/phien.h"
#include "web/xu_ly.h"

namespace {

web::BoDinhTuyen taoDinhTuyen() {
  using namespace web;
  BoDinhTuyen r;
  // Left outside canDangNhap, which redirects to /login: guarding that page would loop.
  r.dangKy("/login", xuLyLogin);
  r.dangKy("/logout", xuLyDangXuat);
  r.dangKy("/", canDangNhap(xuLyBang));
  r.dangKy("/them", canDangNhap(xuLyThem));
  r.dangKy("/bat", canDangNhap([](const YeuCau& yc, TraLoi& w) { xuLyBatTat(yc, w, true); }));
  r.dangKy("/tat", canDangNhap([](const YeuCau& yc, TraLoi& w) { xuLyBatTat(yc, w, false); }));
  r.dangKy("/xoa", canDangNhap(xuLyXoa));
  r.dangKy("/taifile", canDangNhap(xuLyTaiFile));
  r.dangKy("/xem", canDangNhap(xuLyXem));
  r.dangKy("/apdung", canDangNhap(xuLyApDung));
  r.dangKy("/thietlap", canDangNhap(xuLyThietLap));
  r.dangKy(kTienToBoCai, canDangNhap(xuLyBoCai));
  return r;
}

}  // namespace

Loi batDauWeb() {
  if (Loi loi = web::napMau()) return loi;
  web::BoDinhTuyen dinhTuyen = taoDinhTuyen();
  std::string diaChi;
  {
    // Copied so that cfg.mu is free while serving; saving on /thietlap takes the same lock and
    // would otherwise wait forever.
    std::lock_guard<std::mutex> khoa(cfg.mu);
    diaChi = cfg.DiaChiWeb;
  }
  std::printf("ZEK VPN chay tai http://%s\n", diaChi.c_str());
  std::fflush(stdout);
  return web::phucVuHttp(diaChi,
                         web::baoVe(diaChi, [&dinhTuyen](const web::YeuCau& r, web::TraLoi& w) {
                           dinhTuyen.phucVu(r, w);
                         }));
}
