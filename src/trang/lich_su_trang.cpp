// "/lichsu?id=": one client's history: traffic of the last 24 hours and the
// last 30 days as bar charts, this month's and last month's totals, and its
// last sessions. Also for a deleted client the history still knows.
#include <string>
#include <vector>

#include "data/het_han.h"
#include "data/lich_dia_phuong.h"
#include "trang/bieu_do_svg.h"
#include "trang/du_lieu_trang.h"
#include "trang/kich_thuoc.h"
#include "trang/o_lich_su.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"

namespace web {
namespace {

constexpr int64_t kGioMoiNgay = 24;
// Today is one of them, so the daily chart starts kSoNgay - 1 = 29 days before today.
constexpr int64_t kSoNgay = 30;
constexpr size_t kSoPhien = 50;

std::string hai(int so) { return (so < 10 ? "0" : "") + std::to_string(so); }

std::string moTaLuuLuong(const lich_su::LuuLuong& ll) {
  return docKichThuoc(ll.nhan + ll.gui) + " (nhận " + docKichThuoc(ll.nhan) + ", gửi " +
         docKichThuoc(ll.gui) + ")";
}

// The height of a bar. A negative count is taken as 0, and the room left is compared before
// adding, because signed overflow is undefined: a sum past INT64_MAX is held there.
int64_t tong(const lich_su::LuuLuong& ll) {
  int64_t a = ll.nhan < 0 ? 0 : ll.nhan, b = ll.gui < 0 ? 0 : ll.gui;
  return a > INT64_MAX - b ? INT64_MAX : a + b;
}

// The last 24 whole hours, the current one last; labels every third hour.
DuLieuTrang bieuDoGio(const std::vector<lich_su::CotLuuLuong>& gio, const LechMuiGio& lech) {
  std::vector<CotBieuDo> cot;
  for (const lich_su::CotLuuLuong& c : gio) {
    ThoiDiem t = gioDiaPhuong(c.batDau, lech);
    CotBieuDo b;
    b.giaTri = tong(c.luuLuong);
    // Chosen by the local hour, not by position, so the labels fall on 00h, 03h and so on up to
    // 21h wherever the chart begins.
    b.nhan = t.gio % 3 == 0 ? hai(t.gio) + "h" : "";
    b.tieuDe =
        hai(t.ngay) + "/" + hai(t.thang) + " " + hai(t.gio) + ":00: " + moTaLuuLuong(c.luuLuong);
    cot.push_back(std::move(b));
  }
  return duLieuBieuDo(cot, "Lưu lượng theo giờ, 24 giờ qua");
}

// The last 30 local days, today last; labels every fifth day from the last.
DuLieuTrang bieuDoNgay(const std::vector<lich_su::CotLuuLuong>& ngay, const LechMuiGio& lech) {
  std::vector<CotBieuDo> cot;
  for (size_t i = 0; i < ngay.size(); ++i) {
    const lich_su::CotLuuLuong& c = ngay[i];
    ThoiDiem t = gioDiaPhuong(c.batDau, lech);
    CotBieuDo b;
    b.giaTri = tong(c.luuLuong);
    // Counted from the end, so the last bar has a label whatever the length: with 30 bars, indexes
    // 4, 9, 14, 19, 24 and 29.
    b.nhan = (ngay.size() - 1 - i) % 5 == 0 ? hai(t.ngay) + "/" + hai(t.thang) : "";
    b.tieuDe = hai(t.ngay) + "/" + hai(t.thang) + "/" + std::to_string(t.nam) + ": " +
               moTaLuuLuong(c.luuLuong);
    cot.push_back(std::move(b));
  }
  return duLieuBieuDo(cot, "Lưu lượng theo ngày, 30 ngày qua");
}

std::string noi(const std::vector<std::string>& ds) {
  std::string ra;
  for (const std::string& s : ds) ra += (ra.empty() ? "" : ", ") + s;
  return ra;
}

}  // namespace

// Renders lichsu.html on each of its three exits: unknown client, no history store, full history.
// A failed read does not stop the last one: its message goes to the page and the other parts are
// still filled.
void xuLyLichSu(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  platform::MoiTruong& mt = ud.moiTruong();
  const std::string id = r.giaTriQuery("id");
  MayLichSu may = timMayLichSu(ud, id);
  DuLieuTrang d;
  // Links to the settings and to a configuration for administrators only.
  const bool quanTri = ud.laQuanTri(r);
  d.set("QuanTri", quanTri);
  d.set("MatKhauBanDau", quanTri && conMatKhauBanDau(ud.so()));
  d.set("Ten", may.ten);
  d.set("IdURL", maHoaThamSo(id));
  d.set("DaXoa", may.daXoa);
  d.set("ConTrongSo", may.co && !may.daXoa);
  lich_su::LichSu* ls = ud.lichSu();
  d.set("CoLichSu", ls != nullptr);
  if (!may.co) {
    // An id no one knows: a page that says so, never an empty history.
    d.set("KhongThay", true);
    d.set("LoiDoc", may.loi);
    ud.hienTrang(w, "lichsu.html", d);
    // Set after rendering, so that rendering cannot replace it. A failed lookup does not become a
    // 404, since the client may exist.
    if (may.loi.empty()) w.trangThai = 404;
    return;
  }
  d.set("Co", true);
  if (ls == nullptr) {
    ud.hienTrang(w, "lichsu.html", d);
    return;
  }
  const LechMuiGio lech = lechMuiGioMay(mt);
  const int64_t nano = mt.unixNanoBayGio();
  // Division rounds toward zero; the correction makes it round down for times before 1970: -1 ns
  // gives second -1, not 0.
  const int64_t bayGio = nano / 1000000000 - (nano % 1000000000 < 0 ? 1 : 0);
  std::string loi;
  // Keeps the first error; later ones are dropped.
  auto ghiLoi = [&loi](const Loi& l) {
    if (l && loi.empty()) loi = l.text();
  };

  // Start of the current hour. The second remainder keeps the subtracted part in 0..3599 for
  // negative times too: 7265 gives 7200, -1 gives -3600.
  const int64_t gioNay = bayGio - ((bayGio % 3600) + 3600) % 3600;
  KetQua<std::vector<lich_su::CotLuuLuong>> gio =
      ls->theoGio(id, gioNay - (kGioMoiNgay - 1) * 3600, gioNay + 3600);
  ghiLoi(gio.loi);
  d.set("BieuDoGio", bieuDoGio(gio.giaTri, lech));

  const ThoiDiem homNay = gioDiaPhuong(bayGio, lech);
  // Day numbers may leave the month: on the 10th the first is -19, and on a month's last day the
  // end is one past it. This needs dauNgayDiaPhuong to carry them into the neighbouring month.
  KetQua<std::vector<lich_su::CotLuuLuong>> ngay = ls->theoNgay(
      id, dauNgayDiaPhuong(homNay.nam, homNay.thang, homNay.ngay - (kSoNgay - 1), lech),
      dauNgayDiaPhuong(homNay.nam, homNay.thang, homNay.ngay + 1, lech));
  ghiLoi(ngay.loi);
  d.set("BieuDoNgay", bieuDoNgay(ngay.giaTri, lech));

  const ThangDiaPhuong thang = thangChua(bayGio, lech);
  const ThangDiaPhuong truoc = thangTruoc(thang, lech);
  KetQua<lich_su::LuuLuong> tongNay = ls->tongKhoang(id, thang.dau, thang.sau);
  KetQua<lich_su::LuuLuong> tongTruoc = ls->tongKhoang(id, truoc.dau, truoc.sau);
  ghiLoi(tongNay.loi);
  ghiLoi(tongTruoc.loi);
  d.set("ThangNay", hai(thang.thang) + "/" + std::to_string(thang.nam));
  d.set("ThangTruoc", hai(truoc.thang) + "/" + std::to_string(truoc.nam));
  d.set("TongThangNay", moTaLuuLuong(tongNay.giaTri));
  d.set("TongThangTruoc", moTaLuuLuong(tongTruoc.giaTri));

  KetQua<std::vector<lich_su::PhienKetNoi>> phien = ls->phienGanNhat(id, kSoPhien);
  ghiLoi(phien.loi);
  DuLieuTrang dsPhien{DuLieuTrang::type::list};
  for (const lich_su::PhienKetNoi& p : phien.giaTri) {
    DuLieuTrang o;
    o.set("BatDau", gioTrang(mt, p.batDau));
    o.set("DangMo", p.dangMo);
    o.set("KetThuc", p.dangMo ? std::string() : gioTrang(mt, p.ketThuc));
    // An open session has no end yet, so its duration runs to now.
    o.set("ThoiLuong", docThoiLuong((p.dangMo ? bayGio : p.ketThuc) - p.batDau));
    o.set("DiemCuoi", noi(p.diemCuoi));
    o.set("Nhan", docKichThuoc(p.luuLuong.nhan));
    o.set("Gui", docKichThuoc(p.luuLuong.gui));
    dsPhien.push_back(o);
  }
  d.set("Phien", dsPhien);
  d.set("CoPhien", !phien.giaTri.empty());
  // Empty when all five reads succeeded, which the template reads as false.
  d.set("LoiDoc", loi);
  ud.hienTrang(w, "lichsu.html", d);
}

}  // namespace web
