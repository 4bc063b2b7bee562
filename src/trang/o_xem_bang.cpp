/*
 * Fills the dashboard's template data from the current view: form options, hidden fields, the
 * count text and the page links. ganCheDoXem does the whole job and calls ganXemAn for the part
 * that carries the view along with an action. Nothing is kept between calls; everything is derived
 * from the view, the row range and the selection's size passed in.
 */
#include "trang/o_xem_bang.h"

#include <algorithm>
#include <set>

namespace web {
namespace {

// Pages listed on each side of the current one, besides the first and last.
constexpr int64_t kTrangQuanh = 3;

DuLieuTrang luaChon(const char* giaTri, const char* nhan, bool chon) {
  DuLieuTrang o;
  o.set("GiaTri", giaTri);
  o.set("Nhan", nhan);
  o.set("Chon", chon);
  return o;
}

// Copies the view and changes only its page, so a link keeps the search, filter and sort order.
DuLieuTrang nutTrang(const CheDoXem& xem, int64_t trang, const std::string& nhan) {
  CheDoXem den = xem;
  den.trang = trang;
  DuLieuTrang o;
  o.set("Nhan", nhan);
  o.set("Href", duongDanBang(den));
  o.set("HienTai", trang == xem.trang);
  return o;
}

}  // namespace

// Dots go in from the right, so the positions still to come on the left do not shift: "1234567"
// becomes "1234.567", then "1.234.567". The sign is put back last, so it is not counted as a
// digit.
std::string docSoNghin(int64_t so) {
  std::string s = std::to_string(so < 0 ? -so : so);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ".");
  return so < 0 ? "-" + s : s;
}

void ganXemAn(DuLieuTrang& d, const CheDoXem& xem) {
  DuLieuTrang an{DuLieuTrang::type::list};
  for (const auto& [ten, giaTri] : thamSoKhacMacDinh(xem)) {
    DuLieuTrang o;
    o.set("TenAn", ten);
    o.set("GiaTriAn", giaTri);
    an.push_back(o);
  }
  d.set("XemAn", an);
  d.set("TruyVanXem", truyVanCheDo(xem));
}

void ganCheDoXem(DuLieuTrang& d, const CheDoXem& xem, const TrangBang& t, int64_t n) {
  using Loc = CheDoXem::Loc;
  using Sap = CheDoXem::Sap;
  ganXemAn(d, xem);
  d.set("Q", xem.q);
  DuLieuTrang loc{DuLieuTrang::type::list};
  loc.push_back(luaChon("tat_ca", "Tất cả", xem.loc == Loc::TatCa));
  loc.push_back(luaChon("truc_tuyen", "Online", xem.loc == Loc::TrucTuyen));
  loc.push_back(luaChon("da_khoa", "Đã khóa", xem.loc == Loc::DaKhoa));
  loc.push_back(luaChon("het_han", "Hết hạn", xem.loc == Loc::HetHan));
  d.set("LocChon", loc);
  DuLieuTrang sap{DuLieuTrang::type::list};
  sap.push_back(luaChon("ten", "Tên", xem.sap == Sap::Ten));
  sap.push_back(luaChon("dia_chi", "Địa chỉ VPN", xem.sap == Sap::DiaChi));
  sap.push_back(luaChon("ket_noi", "Kết nối gần nhất", xem.sap == Sap::KetNoi));
  sap.push_back(luaChon("luu_luong", "Lưu lượng nhiều nhất", xem.sap == Sap::LuuLuong));
  d.set("SapChon", sap);

  // The sort order does not count: it hides no client.
  const bool coLoc = !xem.q.empty() || xem.loc != Loc::TatCa;
  d.set("CoLoc", coLoc);
  std::string hienThi;
  if (n == 0 && coLoc) {
    hienThi = "Không có máy khách nào khớp.";
  } else if (t.soTrang > 1 || coLoc) {
    // dau counts from 0 and cuoi is one past the last row, so 253 and 506 read "254–506".
    hienThi = "Hiển thị " + docSoNghin(t.dau + 1) + "–" + docSoNghin(t.cuoi) + " / " +
              docSoNghin(n) + " máy khách";
  }
  d.set("HienThi", hienThi);

  DuLieuTrang nut{DuLieuTrang::type::list};
  if (t.soTrang > 1) {
    // A set keeps the pages in order and drops duplicates where the window reaches the first or
    // last page. Page 10 of 40 gives 1, 7 to 13 and 40, with a gap on either side of the window.
    std::set<int64_t> so = {1, t.soTrang};
    for (int64_t i = std::max<int64_t>(1, t.trang - kTrangQuanh);
         i <= std::min(t.soTrang, t.trang + kTrangQuanh); ++i) {
      so.insert(i);
    }
    if (t.trang > 1) nut.push_back(nutTrang(xem, t.trang - 1, "‹ Trước"));
    int64_t truoc = 0;
    for (int64_t i : so) {
      // Starting truoc at 0 means page 1 never gets a gap before it.
      if (i > truoc + 1) {
        DuLieuTrang cach;
        cach.set("Cach", true);
        nut.push_back(cach);
      }
      nut.push_back(nutTrang(xem, i, std::to_string(i)));
      truoc = i;
    }
    if (t.trang < t.soTrang) nut.push_back(nutTrang(xem, t.trang + 1, "Sau ›"));
  }
  d.set("CoNutTrang", t.soTrang > 1);
  d.set("NutTrang", nut);
}

}  // namespace web
