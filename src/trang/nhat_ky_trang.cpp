// "/nhatky": the stored events, newest first, a page of kSuKienMoiTrang
// (trang) filtered by a text (q); a malformed page or text is its default.
#include <algorithm>
#include <string>

#include "trang/che_do_xem.h"
#include "trang/du_lieu_trang.h"
#include "trang/o_lich_su.h"
#include "trang/o_xem_bang.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"

namespace web {
namespace {

constexpr size_t kSuKienMoiTrang = 100;

// Leaves out what is default: no text and page 1 give "/nhatky", text "a" and page 3 give
// "/nhatky?q=a&trang=3".
std::string duongDanTrang(const std::string& q, int64_t trang) {
  std::string ra = "/nhatky";
  std::string tv;
  if (!q.empty()) tv = "q=" + maHoaThamSo(q);
  if (trang > 1) tv += (tv.empty() ? "" : "&") + std::string("trang=") + std::to_string(trang);
  return tv.empty() ? ra : ra + "?" + tv;
}

DuLieuTrang nut(const std::string& q, int64_t trang, const std::string& nhan, bool hienTai) {
  DuLieuTrang o;
  o.set("Nhan", nhan);
  o.set("Href", duongDanTrang(q, trang));
  o.set("HienTai", hienTai);
  return o;
}

}  // namespace

void xuLyNhatKy(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  // The dashboard's own reading of a search text and a page number.
  const CheDoXem xem = docCheDoXem(r.giaTriQuery("q"), "", "", r.giaTriQuery("trang"));
  DuLieuTrang d;
  // Links to the settings and to a configuration for administrators only.
  const bool quanTri = ud.laQuanTri(r);
  d.set("QuanTri", quanTri);
  d.set("MatKhauBanDau", quanTri && conMatKhauBanDau(ud.so()));
  d.set("Q", xem.q);
  d.set("CoLoc", !xem.q.empty());
  // The CSV link carries the filter but not the page number.
  d.set("CsvHref",
        xem.q.empty() ? std::string("/nhatky.csv") : "/nhatky.csv?q=" + maHoaThamSo(xem.q));
  lich_su::LichSu* ls = ud.lichSu();
  d.set("CoLichSu", ls != nullptr);
  if (ls == nullptr) {
    ud.hienTrang(w, "nhatky.html", d);
    return;
  }
  int64_t trang = xem.trang;
  // Needs trang to be at least 1: cast to size_t, a negative offset would become a huge one.
  KetQua<lich_su::TrangSuKien> kq =
      ls->suKien(xem.q, static_cast<size_t>(trang - 1) * kSuKienMoiTrang, kSuKienMoiTrang);
  // Rounds up: 250 events give (250 + 99) / 100 = 3 pages. An empty log still has one page, so
  // trang never drops to 0 below.
  const int64_t soTrang = std::max<int64_t>(
      1, static_cast<int64_t>((kq.giaTri.tong + kSuKienMoiTrang - 1) / kSuKienMoiTrang));
  if (!kq.loi && trang > soTrang) {
    // Past the last page: the last one.
    trang = soTrang;
    // The page count is known only after the first read, hence a second one: page 9 of 250 events
    // becomes page 3, read from offset 200.
    kq = ls->suKien(xem.q, static_cast<size_t>(trang - 1) * kSuKienMoiTrang, kSuKienMoiTrang);
  }
  d.set("LoiDoc", kq.loi ? kq.loi.text() : std::string());
  DuLieuTrang ds{DuLieuTrang::type::list};
  for (const lich_su::SuKien& sk : kq.giaTri.suKien) {
    DuLieuTrang o;
    o.set("Gio", gioTrang(ud.moiTruong(), sk.thoiDiem));
    o.set("TaiKhoan", sk.taiKhoan);
    o.set("DiaChi", sk.diaChi);
    o.set("Viec", sk.viec);
    o.set("TenMay", sk.tenMay);
    o.set("IdMayURL", maHoaThamSo(sk.idMay));
    // An event may name no client; the flag lets the template tell, as IdMayURL alone would be an
    // empty parameter.
    o.set("CoMay", !sk.idMay.empty());
    o.set("KetQua", sk.ketQua);
    o.set("Loi", sk.loi);
    ds.push_back(o);
  }
  d.set("SuKien", ds);
  d.set("CoSuKien", !kq.giaTri.suKien.empty());
  const int64_t tong = static_cast<int64_t>(kq.giaTri.tong);
  const int64_t dau = (trang - 1) * static_cast<int64_t>(kSuKienMoiTrang);
  // The end comes from the rows actually read, not from the page size: page 3 of 250 events shows
  // 201–250, not 201–300.
  d.set("HienThi", tong == 0 ? std::string()
                             : "Hiển thị " + docSoNghin(dau + 1) + "–" +
                                   docSoNghin(dau + static_cast<int64_t>(kq.giaTri.suKien.size())) +
                                   " / " + docSoNghin(tong) + " sự kiện");
  DuLieuTrang nutTrang{DuLieuTrang::type::list};
  if (soTrang > 1) {
    if (trang > 1) nutTrang.push_back(nut(xem.q, trang - 1, "‹ Mới hơn", false));
    // At most three pages on either side, cut at both ends: page 5 of 20 gives 2 to 8, page 1
    // gives 1 to 4.
    for (int64_t i = std::max<int64_t>(1, trang - 3); i <= std::min(soTrang, trang + 3); ++i) {
      nutTrang.push_back(nut(xem.q, i, std::to_string(i), i == trang));
    }
    if (trang < soTrang) nutTrang.push_back(nut(xem.q, trang + 1, "Cũ hơn ›", false));
  }
  d.set("CoNutTrang", soTrang > 1);
  d.set("NutTrang", nutTrang);
  ud.hienTrang(w, "nhatky.html", d);
}

}  // namespace web
