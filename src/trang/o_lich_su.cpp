/*
 * Supplies the history pages and the dashboard with client names, local times, durations and
 * per-row figures. A client is looked up in the registry first and in the history only if that
 * fails. For the dashboard, docLichSuBang fetches the month's figures once, and oLichSu then picks
 * each row's cells out of that result without asking the history again.
 */
#include "trang/o_lich_su.h"

#include <cstdio>
#include <optional>

#include "data/het_han.h"
#include "data/lich_dia_phuong.h"
#include "data/may_khach.h"
#include "lich_su/dung_thang.h"
#include "trang/kich_thuoc.h"
#include "trang/loc_bang.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"

namespace web {

MayLichSu timMayLichSu(UngDungWeb& ud, const std::string& id) {
  MayLichSu ra;
  ra.id = id;
  std::optional<std::string> ten =
      ud.so().doc([&](const CauHinh& cfg) -> std::optional<std::string> {
        // m points into cfg, so the name is copied out here and no pointer is used after doc
        // returns.
        const MayKhach* m = timMayKhach(cfg, id);
        if (m == nullptr) return std::nullopt;
        return m->Ten;
      });
  if (ten) {
    ra.co = true;
    ra.ten = *ten;
    return ra;
  }
  if (id.empty() || ud.lichSu() == nullptr) return ra;
  KetQua<std::optional<lich_su::MayTrongLichSu>> kq = ud.lichSu()->may(id);
  // A failed read leaves co false but fills loi, which tells it apart from an id that nobody
  // knows.
  if (kq.loi) {
    ra.loi = kq.loi.text();
    return ra;
  }
  if (!kq.giaTri) return ra;
  ra.co = true;
  ra.ten = kq.giaTri->ten;
  ra.daXoa = true;
  return ra;
}

std::string gioTrang(platform::MoiTruong& mt, int64_t unixGiay) {
  return hienThiNgay(gioDiaPhuong(unixGiay, lechMuiGioMay(mt)));
}

std::string gioCsv(platform::MoiTruong& mt, int64_t unixGiay) {
  ThoiDiem t = gioDiaPhuong(unixGiay, lechMuiGioMay(mt));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.nam, t.thang, t.ngay, t.gio,
                t.phut, t.giay);
  return buf;
}

// Finds the largest unit that fits and adds the next smaller one unless it is zero; anything below
// that is dropped. 7510 gives "2 giờ 5 phút", and 3605 gives just "1 giờ".
std::string docThoiLuong(int64_t giay) {
  if (giay < 0) giay = 0;
  const struct {
    int64_t giay;
    const char* ten;
  } donVi[] = {{86400, "ngày"}, {3600, "giờ"}, {60, "phút"}, {1, "giây"}};
  for (size_t i = 0; i < 4; ++i) {
    // Seconds are never skipped, so 0 ends as "0 giây".
    if (giay < donVi[i].giay && i < 3) continue;
    std::string ra = std::to_string(giay / donVi[i].giay) + " " + donVi[i].ten;
    if (i < 3) {
      int64_t con = giay % donVi[i].giay / donVi[i + 1].giay;
      if (con > 0) ra += " " + std::to_string(con) + " " + donVi[i + 1].ten;
    }
    return ra;
  }
  return "0 giây";
}

LichSuBang docLichSuBang(UngDungWeb& ud) {
  LichSuBang b;
  lich_su::LichSu* ls = ud.lichSu();
  if (ls == nullptr) return b;
  b.co = true;
  b.soLieu = ls->soLieuBang(thangNay(ud.moiTruong()).dau);
  return b;
}

OLichSu oLichSu(const std::string& id, bool online, bool coBatTay, const LichSuBang& ls,
                int64_t bayGioNano) {
  OLichSu o;
  if (!ls.co) return o;
  const std::map<std::string, int64_t>& lanCuoi = *ls.soLieu->lanCuoi;
  // Set before the return below, so online clients still show their month's traffic.
  if (std::optional<int64_t> t = ls.soLieu->thangCua(id)) o.thangNay = docKichThuoc(*t);
  if (online || coBatTay) return o;
  auto l = lanCuoi.find(id);
  // A stored time of 0 counts as no handshake.
  if (l != lanCuoi.end() && l->second > 0)
    o.lanCuoiThay = docKhoangCach(khoangCachTu(l->second, bayGioNano));
  return o;
}

}  // namespace web
