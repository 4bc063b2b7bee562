#include "trang/ung_dung_web.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "data/mat_ma.h"
#include "may_chu/bao_ve.h"
#include "may_chu/may_chu.h"
#include "platform/nhat_ky.h"
#include "platform/paths.h"
#include "tai_ve/bo_cai_http.h"

namespace web {

namespace {

// The device cookies' key from the data folder. Should it be unwritable,
// a key for this run alone: the site still works, and the cookies it gives
// stop counting at the next start.
std::string khoaThietBi(const std::string& thuMuc) {
  std::string duongDan = platform::noiDuongDan(thuMuc, CookieThietBi::kTenFileKhoa);
  KetQua<std::string> kq = CookieThietBi::napKhoa(duongDan);
  if (!kq.loi) return kq.giaTri;
  platform::ghiNhatKy({"Web: khoa thiet bi loi:", kq.loi.text() + ",", "dung khoa tam"});
  std::string khoa(CookieThietBi::kDoDaiKhoa, '\0');
  byteNgauNhien(khoa.data(), khoa.size());
  return khoa;
}

}  // namespace

UngDungWeb::UngDungWeb(SoDangKy& so, DieuKhienWG& wg, DongHoPhien dongHo)
    : so_(so),
      wg_(wg),
      phien_(dongHo),
      gioiHan_(dongHo),
      cua_(CookieThietBi(khoaThietBi(so.thuMuc())), dongHo),
      theoDoi_(so, phien_, gioiHan_, dongHo),
      tuongLua_(so) {
  BoDinhTuyen& r = dinhTuyen_;
  r.dangKy("/login", [this](const YeuCau& yc, TraLoi& w) {
    // A login checks against the password in the file, even one reset a
    // moment ago.
    theoDoi_.kiemTra(yc.phuongThuc == "POST");
    cua_.xuLy(*this, yc, w);
  });
  r.dangKy("/logout", [this](const YeuCau& yc, TraLoi& w) { xuLyDangXuat(*this, yc, w); });
  r.dangKy("/", canDangNhap(xuLyBang));
  r.dangKy("/them", canDangNhap(xuLyThem));
  r.dangKy("/bat",
           canDangNhap([this](const YeuCau& yc, TraLoi& w) { xuLyBatTat(*this, yc, w, true); }));
  r.dangKy("/tat",
           canDangNhap([this](const YeuCau& yc, TraLoi& w) { xuLyBatTat(*this, yc, w, false); }));
  r.dangKy("/xoa", canDangNhap(xuLyXoa));
  r.dangKy("/hethan", canDangNhap(xuLyHetHan));
  r.dangKy("/sua", canDangNhap(xuLySua));
  r.dangKy("/trangthai.json", canDangNhap(xuLyTrangThaiJson));
  r.dangKy("/taifile", canDangNhap(xuLyTaiFile));
  r.dangKy("/xem", canDangNhap(xuLyXem));
  r.dangKy("/apdung", canDangNhap(xuLyApDung));
  r.dangKy("/thietlap", canDangNhap(xuLyThietLap));
  r.dangKy("/js/", canDangNhap(XuLy(xuLyJs)));
  r.dangKy(kTienToBoCai, canDangNhap(XuLy(xuLyBoCai)));
}

XuLy UngDungWeb::canDangNhap(void (*h)(UngDungWeb&, const YeuCau&, TraLoi&)) {
  return canDangNhap([this, h](const YeuCau& r, TraLoi& w) { h(*this, r, w); });
}

XuLy UngDungWeb::canDangNhap(XuLy h) {
  return [this, h = web::canDangNhap(phien_, std::move(h))](const YeuCau& r, TraLoi& w) {
    theoDoi_.kiemTra(false);
    h(r, w);
  };
}

}  // namespace web

namespace {

// Tighter limits for a test run; unset in production. It can only shorten a
// deadline or lower the cap (see thatChatGioiHan).
web::GioiHanMayChu gioiHan() {
  const char* caiDat = std::getenv("ZEKVPN_WEB_GIOI_HAN");
  return web::thatChatGioiHan({}, caiDat == nullptr ? "" : caiDat);
}

bool choThuLai(const TuyChonWeb& tc) {
  if (tc.dung != nullptr) return !tc.dung->cho(tc.thuLaiNghe);
  std::this_thread::sleep_for(tc.thuLaiNghe);
  return true;
}

std::string soGiay(std::chrono::milliseconds t) {
  long giay = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(t).count());
  return std::to_string(giay < 1 ? 1 : giay);
}

// Tries the address again until it can be had, and after tc.ngheThayTheSau
// tc.diaChiThayThe too; the first failure and the success are logged, the
// tries between are not. False when stopped first.
bool thuLaiNghe(web::MayChu& mc, const web::DiaChiNghe& dc, const std::string& hieuLuc,
                const Loi& loiDau, const TuyChonWeb& tc) {
  const std::string tenNghe = "nghe " + hieuLuc;
  platform::ghiNhatKy(
      {"Web:", tenNghe, "loi:", loiDau.text() + ",", "thu lai moi", soGiay(tc.thuLaiNghe), "giay"});
  const auto batDau = std::chrono::steady_clock::now();
  KetQua<web::DiaChiNghe> thayThe = web::tachDiaChi(tc.diaChiThayThe);
  const bool coThayThe = tc.ngheThayTheSau.count() > 0 && !thayThe.loi &&
                         web::diaChiHieuLuc(tc.diaChiThayThe) != hieuLuc;
  for (int lan = 2; choThuLai(tc); ++lan) {
    if (!mc.nghe(dc)) {
      platform::ghiNhatKy({"Web: da", tenNghe, "o lan thu", std::to_string(lan)});
      return true;
    }
    if (coThayThe && std::chrono::steady_clock::now() - batDau >= tc.ngheThayTheSau &&
        !mc.nghe(thayThe.giaTri)) {
      platform::ghiNhatKy({"Web: van khong", tenNghe, "sau", soGiay(tc.ngheThayTheSau),
                           "giay, nghe", web::diaChiHieuLuc(tc.diaChiThayThe), "thay the"});
      return true;
    }
  }
  return false;
}

}  // namespace

Loi batDauWeb(SoDangKy& so, DieuKhienWG& wg, const TuyChonWeb& tuyChon) {
  web::UngDungWeb ud(so, wg);
  if (Loi loi = ud.napMau()) return loi;
  std::string diaChi = so.doc([](const CauHinh& cfg) { return cfg.DiaChiWeb; });
  KetQua<web::DiaChiNghe> dc = web::tachDiaChi(diaChi);
  if (dc.loi) return dc.loi;
  std::string hieuLuc = web::diaChiHieuLuc(diaChi);
  std::printf("ZEK VPN chay tai http://%s\n", hieuLuc.c_str());
  std::fflush(stdout);
  web::MayChu mc(
      web::baoVe(hieuLuc, [&ud](const web::YeuCau& r, web::TraLoi& w) { ud.phucVu(r, w); }),
      gioiHan());
  std::string tenNghe = "nghe " + hieuLuc;
  if (Loi loi = mc.nghe(dc.giaTri)) {
    if (tuyChon.thuLaiNghe.count() <= 0) return loi.boc(tenNghe);
    if (!thuLaiNghe(mc, dc.giaTri, hieuLuc, loi, tuyChon)) return Loi();
  }
  mc.phucVu(tuyChon.dung);
  return Loi();
}
