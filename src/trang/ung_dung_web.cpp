#include "trang/ung_dung_web.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "data/mat_ma.h"
#include "data/tai_khoan.h"
#include "may_chu/bao_ve.h"
#include "may_chu/may_chu.h"
#include "platform/paths.h"
#include "tai_ve/bo_cai_http.h"

namespace web {

namespace {

// The role table: every route and what it asks of a request. A view-only
// account may look (the dashboard, its refresh, the page scripts, the
// history) and manage its own account; everything else changes something
// or shows private keys (the configuration view and download), and needs an
// administrator.
const QuyenTuyen kQuyenTuyen[] = {
    {"/login", QuyenCan::Mo},
    {"/logout", QuyenCan::Mo},
    {"/", QuyenCan::ChiXem},
    {"/trangthai.json", QuyenCan::ChiXem, true},
    {"/js/", QuyenCan::ChiXem},
    {"/taikhoan", QuyenCan::ChiXem},  // its own account only
    // The history pages.
    {"/lichsu", QuyenCan::ChiXem},
    {"/lichsu.csv", QuyenCan::ChiXem},
    {"/nhatky", QuyenCan::ChiXem},
    {"/nhatky.csv", QuyenCan::ChiXem},
    // Changes, private keys, settings, installers, other accounts.
    {"/them", QuyenCan::QuanTri},
    {"/bat", QuyenCan::QuanTri},
    {"/tat", QuyenCan::QuanTri},
    {"/xoa", QuyenCan::QuanTri},
    {"/hethan", QuyenCan::QuanTri},
    {"/hanmuc", QuyenCan::QuanTri},
    {"/sua", QuyenCan::QuanTri},
    {"/taifile", QuyenCan::QuanTri},
    {"/xem", QuyenCan::QuanTri},
    {"/apdung", QuyenCan::QuanTri},
    {"/thietlap", QuyenCan::QuanTri},
    {"/taikhoan/sua", QuyenCan::QuanTri},
    {kTienToBoCai, QuyenCan::QuanTri},
};

// The device cookies' key from the data folder. Should it be unwritable,
// a key for this run alone: the site still works, and the cookies it gives
// stop counting at the next start.
std::string khoaThietBi(platform::MoiTruong& mt, const std::string& thuMuc) {
  std::string duongDan = platform::noiDuongDan(thuMuc, CookieThietBi::kTenFileKhoa);
  KetQua<std::string> kq = CookieThietBi::napKhoa(mt, duongDan);
  if (!kq.loi) return kq.giaTri;
  mt.ghiNhatKy({"Web: khoa thiet bi loi:", kq.loi.text() + ",", "dung khoa tam"});
  std::string khoa(CookieThietBi::kDoDaiKhoa, '\0');
  byteNgauNhien(khoa.data(), khoa.size());
  return khoa;
}

}  // namespace

const QuyenTuyen* quyenTuyen(const std::string& mau) {
  for (const QuyenTuyen& q : kQuyenTuyen) {
    if (mau == q.mau) return &q;
  }
  return nullptr;
}

UngDungWeb::UngDungWeb(platform::MoiTruong& mt, SoDangKy& so, DieuKhienWG& wg,
                       lich_su::LichSu* lichSu)
    : mt_(mt),
      so_(so),
      wg_(wg),
      lichSu_(lichSu),
      phien_(mt),
      gioiHan_(mt),
      cua_(CookieThietBi(khoaThietBi(mt, so.thuMuc())), mt),
      theoDoi_(mt, so, phien_, gioiHan_),
      tuongLua_(mt, so),
      cuaDanhSach_(kCuaDanhSach) {
  BoDinhTuyen& r = dinhTuyen_;
  r.dangKy("/login", [this](const YeuCau& yc, TraLoi& w) {
    // A login checks against the password in the file, even one reset a
    // moment ago.
    theoDoi_.kiemTra(yc.phuongThuc == "POST");
    cua_.xuLy(*this, yc, w);
  });
  r.dangKy("/logout", [this](const YeuCau& yc, TraLoi& w) { xuLyDangXuat(*this, yc, w); });
  dangKy("/", xuLyBang);
  dangKy("/them", xuLyThem);
  dangKy("/bat", [this](const YeuCau& yc, TraLoi& w) { xuLyBatTat(*this, yc, w, true); });
  dangKy("/tat", [this](const YeuCau& yc, TraLoi& w) { xuLyBatTat(*this, yc, w, false); });
  dangKy("/xoa", xuLyXoa);
  dangKy("/hethan", xuLyHetHan);
  dangKy("/hanmuc", xuLyHanMuc);
  dangKy("/sua", xuLySua);
  dangKy("/trangthai.json", xuLyTrangThaiJson);
  dangKy("/taifile", xuLyTaiFile);
  dangKy("/xem", xuLyXem);
  dangKy("/apdung", xuLyApDung);
  dangKy("/thietlap", xuLyThietLap);
  dangKy("/taikhoan", xuLyTaiKhoan);
  dangKy("/taikhoan/sua", xuLySuaTaiKhoan);
  dangKy("/js/", XuLy(xuLyJs));
  // History and activity: pages and downloads that only read.
  dangKy("/lichsu", xuLyLichSu);
  dangKy("/lichsu.csv", xuLyLichSuCsv);
  dangKy("/nhatky", xuLyNhatKy);
  dangKy("/nhatky.csv", xuLyNhatKyCsv);
  dangKy(kTienToBoCai, [this](const YeuCau& yc, TraLoi& w) { xuLyBoCai(mt_, yc, w); });
}

NhatKyViec UngDungWeb::nhatKy(const YeuCau& r) {
  return NhatKyViec{mt_, lichSu_, taiKhoan(r), r.diaChiKhach};
}

bool UngDungWeb::laQuanTri(const YeuCau& r) {
  const std::string ten = taiKhoan(r);
  if (ten.empty()) return false;
  return so_.doc([&](const CauHinh& cfg) {
    std::optional<TaiKhoan> tk = timTaiKhoan(cfg, ten);
    return tk && tk->VaiTro == kVaiTroQuanTri;
  });
}

void UngDungWeb::dangKy(const std::string& mau, void (*h)(UngDungWeb&, const YeuCau&, TraLoi&)) {
  dangKy(mau, [this, h](const YeuCau& r, TraLoi& w) { h(*this, r, w); });
}

void UngDungWeb::dangKy(const std::string& mau, XuLy h) {
  const QuyenTuyen* q = quyenTuyen(mau);
  const QuyenCan can = q != nullptr ? q->can : QuyenCan::QuanTri;
  const bool hoatDong = q == nullptr || !q->tuDong;
  if (can == QuyenCan::Mo) {
    dinhTuyen_.dangKy(mau, std::move(h));
    return;
  }
  dinhTuyen_.dangKy(mau, [this, can, hoatDong, h = std::move(h)](const YeuCau& r, TraLoi& w) {
    theoDoi_.kiemTra(false);
    std::optional<std::string> ten = phien_.taiKhoanCua(r, hoatDong);
    std::optional<std::string> vaiTro;
    if (ten) {
      vaiTro = so_.doc([&](const CauHinh& cfg) -> std::optional<std::string> {
        std::optional<TaiKhoan> tk = timTaiKhoan(cfg, *ten);
        return tk ? std::optional<std::string>(tk->VaiTro) : std::nullopt;
      });
    }
    // A session of an account removed meanwhile is no session.
    if (!vaiTro) {
      w.chuyenHuong(303, "/login");
    } else if (can == QuyenCan::QuanTri && *vaiTro != kVaiTroQuanTri) {
      tuChoiVaiTro(r, *ten, w);
    } else {
      h(r, w);
    }
  });
}

void UngDungWeb::tuChoiVaiTro(const YeuCau& r, const std::string& taiKhoan, TraLoi& w) {
  // The path alone: a query may hold what no log should.
  ghiViec(NhatKyViec{mt_, lichSu_, taiKhoan, r.diaChiKhach},
          "Tu choi tai khoan chi xem:", r.phuongThuc + " " + r.duongDan);
  hienTrang(w, "cam.html", DuLieuTrang());
  w.trangThai = 403;
}

}  // namespace web

namespace {

bool choThuLai(platform::MoiTruong& mt, const TuyChonWeb& tc) {
  if (tc.dung != nullptr) return !tc.dung->cho(tc.thuLaiNghe);
  mt.ngu(tc.thuLaiNghe);
  return true;
}

std::string soGiay(std::chrono::milliseconds t) {
  long giay = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(t).count());
  return std::to_string(giay < 1 ? 1 : giay);
}

// Tries the address again until it can be had, and after tc.ngheThayTheSau
// tc.diaChiThayThe too; the first failure and the success are logged, the
// tries between are not. False when stopped first.
bool thuLaiNghe(platform::MoiTruong& mt, web::MayChu& mc, const web::DiaChiNghe& dc,
                const std::string& hieuLuc, const Loi& loiDau, const TuyChonWeb& tc) {
  const std::string tenNghe = "nghe " + hieuLuc;
  mt.ghiNhatKy(
      {"Web:", tenNghe, "loi:", loiDau.text() + ",", "thu lai moi", soGiay(tc.thuLaiNghe), "giay"});
  const int64_t batDau = mt.donDieuNano();
  const int64_t thayTheSauNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(tc.ngheThayTheSau).count();
  KetQua<web::DiaChiNghe> thayThe = web::tachDiaChi(tc.diaChiThayThe);
  const bool coThayThe = tc.ngheThayTheSau.count() > 0 && !thayThe.loi &&
                         web::diaChiHieuLuc(tc.diaChiThayThe) != hieuLuc;
  for (int lan = 2; choThuLai(mt, tc); ++lan) {
    if (!mc.nghe(dc)) {
      mt.ghiNhatKy({"Web: da", tenNghe, "o lan thu", std::to_string(lan)});
      return true;
    }
    if (coThayThe && mt.donDieuNano() - batDau >= thayTheSauNs && !mc.nghe(thayThe.giaTri)) {
      mt.ghiNhatKy({"Web: van khong", tenNghe, "sau", soGiay(tc.ngheThayTheSau), "giay, nghe",
                    web::diaChiHieuLuc(tc.diaChiThayThe), "thay the"});
      return true;
    }
  }
  return false;
}

}  // namespace

Loi batDauWeb(platform::MoiTruong& mt, SoDangKy& so, DieuKhienWG& wg, const TuyChonWeb& tuyChon) {
  web::UngDungWeb ud(mt, so, wg, tuyChon.lichSu);
  if (Loi loi = ud.napMau()) return loi;
  std::string diaChi = so.doc([](const CauHinh& cfg) { return cfg.DiaChiWeb; });
  KetQua<web::DiaChiNghe> dc = web::tachDiaChi(diaChi);
  if (dc.loi) return dc.loi;
  std::string hieuLuc = web::diaChiHieuLuc(diaChi);
  mt.inRa("ZEK VPN chay tai http://" + hieuLuc + "\n");
  std::fflush(stdout);
  web::MayChu mc(
      mt, web::baoVe(hieuLuc, [&ud](const web::YeuCau& r, web::TraLoi& w) { ud.phucVu(r, w); }),
      tuyChon.gioiHan);
  std::string tenNghe = "nghe " + hieuLuc;
  if (Loi loi = mc.nghe(dc.giaTri)) {
    if (tuyChon.thuLaiNghe.count() <= 0) return loi.boc(tenNghe);
    if (!thuLaiNghe(mt, mc, dc.giaTri, hieuLuc, loi, tuyChon)) return Loi();
  }
  mc.phucVu(tuyChon.dung);
  return Loi();
}
