/*
 * Runs the administration site from page parsing to shutdown. batDauWeb parses the pages, builds
 * the route table, copies the listening address out of the shared configuration and then stays in
 * the server loop. Requests reach the router through the handler that baoVe wraps. An address that
 * cannot be had either ends the start with an error or leads into a retry loop, which the stop
 * signal used for serving can also end.
 */
#include "trang/web.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "data/cau_hinh.h"
#include "platform/nhat_ky.h"
#include "may_chu/bao_ve.h"
#include "tai_ve/bo_cai_http.h"
#include "may_chu/dinh_tuyen.h"
#include "may_chu/may_chu.h"
#include "trang/phien.h"
#include "viec_nen/quet_het_han.h"
#include "trang/xu_ly.h"

namespace {

web::BoDinhTuyen taoDinhTuyen() {
  using namespace web;
  BoDinhTuyen r;
  // These two stay outside canDangNhap, which wraps every other route here, so they can be reached
  // without a session.
  r.dangKy("/login", xuLyLogin);
  r.dangKy("/logout", xuLyDangXuat);
  r.dangKy("/", canDangNhap(xuLyBang));
  r.dangKy("/them", canDangNhap(xuLyThem));
  r.dangKy("/bat", canDangNhap([](const YeuCau& yc, TraLoi& w) { xuLyBatTat(yc, w, true); }));
  r.dangKy("/tat", canDangNhap([](const YeuCau& yc, TraLoi& w) { xuLyBatTat(yc, w, false); }));
  r.dangKy("/xoa", canDangNhap(xuLyXoa));
  r.dangKy("/hethan", canDangNhap(xuLyHetHan));
  r.dangKy("/taifile", canDangNhap(xuLyTaiFile));
  r.dangKy("/xem", canDangNhap(xuLyXem));
  r.dangKy("/apdung", canDangNhap(xuLyApDung));
  r.dangKy("/thietlap", canDangNhap(xuLyThietLap));
  r.dangKy("/js/", canDangNhap(xuLyJs));
  r.dangKy(kTienToBoCai, canDangNhap(xuLyBoCai));
  return r;
}

// Tighter limits for a test run; unset in production. It can only shorten a
// deadline or lower the cap (see thatChatGioiHan).
web::GioiHanMayChu gioiHan() {
  const char* caiDat = std::getenv("ZEKVPN_WEB_GIOI_HAN");
  return web::thatChatGioiHan({}, caiDat == nullptr ? "" : caiDat);
}

bool choThuLai(const TuyChonWeb& tc) {
  // A true result from cho means stop, hence the negation; without a signal only a successful
  // listen ends the retries.
  if (tc.dung != nullptr) return !tc.dung->cho(tc.thuLaiNghe);
  std::this_thread::sleep_for(tc.thuLaiNghe);
  return true;
}

// Tries the address again until it can be had; the first failure and the
// success are logged, the tries between are not. False when stopped first.
bool thuLaiNghe(web::MayChu& mc, const web::DiaChiNghe& dc, const std::string& tenNghe,
                const Loi& loiDau, const TuyChonWeb& tc) {
  // The cast drops fractions: 2500 ms is logged as 2, and 500 ms gives 0, which is logged as 1.
  long giay = static_cast<long>(
      std::chrono::duration_cast<std::chrono::seconds>(tc.thuLaiNghe).count());
  platform::ghiNhatKy({"Web:", tenNghe, "loi:", loiDau.text() + ",", "thu lai moi",
                       std::to_string(giay < 1 ? 1 : giay), "giay"});
  // Counting starts at 2 because batDauWeb already made the first attempt; each wait comes before
  // its try.
  for (int lan = 2; choThuLai(tc); ++lan) {
    if (!mc.nghe(dc)) {
      platform::ghiNhatKy({"Web: da", tenNghe, "o lan thu", std::to_string(lan)});
      return true;
    }
  }
  return false;
}

}  // namespace

Loi batDauWeb(const TuyChonWeb& tuyChon) {
  if (Loi loi = web::napMau()) return loi;
  web::BoDinhTuyen dinhTuyen = taoDinhTuyen();
  std::string diaChi;
  {
    // The lock covers the copy only, not the serving that follows.
    std::lock_guard<std::mutex> khoa(cfg.mu);
    diaChi = cfg.DiaChiWeb;
  }
  // Expiry dates are acted on for as long as the site runs.
  viec_nen::ChayQuetHetHan quetHetHan;
  KetQua<web::DiaChiNghe> dc = web::tachDiaChi(diaChi);
  if (dc.loi) return dc.loi;
  std::string hieuLuc = web::diaChiHieuLuc(diaChi);
  std::printf("ZEK VPN chay tai http://%s\n", hieuLuc.c_str());
  // Flushed now, since a redirected stdout could hold the line back while phucVu runs.
  std::fflush(stdout);
  // The handler keeps a reference to dinhTuyen, which is declared earlier and so outlives mc.
  web::MayChu mc(web::baoVe(hieuLuc,
                            [&dinhTuyen](const web::YeuCau& r, web::TraLoi& w) {
                              dinhTuyen.phucVu(r, w);
                            }),
                 gioiHan());
  std::string tenNghe = "nghe " + hieuLuc;
  if (Loi loi = mc.nghe(dc.giaTri)) {
    if (tuyChon.thuLaiNghe.count() <= 0) return loi.boc(tenNghe);
    // Being stopped while waiting counts as a normal end, so the result is an empty Loi.
    if (!thuLaiNghe(mc, dc.giaTri, tenNghe, loi, tuyChon)) return Loi();
  }
  mc.phucVu(tuyChon.dung);
  return Loi();
}
