// "/trangthai.json": the dashboard's live cells for its page script, from the
// same shared status command as a page load. Ids and what the list shows
// only: never a key.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "data/may_khach.h"
#include "platform/clock.h"
#include "trang/kich_thuoc.h"
#include "trang/loc_bang.h"
#include "trang/o_lich_su.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"
#include "wg/ap_dung.h"

namespace web {

void xuLyTrangThaiJson(UngDungWeb& ud, const YeuCau&, TraLoi& w) {
  TrangThaiWG tt = ud.wg().trangThaiWG();
  CuaHep::Luot luot(ud.cuaDanhSach(), tt);
  // The registry's shared list in name order: nothing copied per request.
  const std::shared_ptr<const DanhSachChung> ds = ud.so().danhSachChung();
  int64_t bayGio = ud.moiTruong().unixNanoBayGio();
  // The history's cells, as on the page.
  const LichSuBang ls = docLichSuBang(ud);
  nlohmann::ordered_json may = nlohmann::ordered_json::array();
  int64_t tongNhan = 0, tongGui = 0;
  for (const MayKhach& m : *ds) {
    OTrucTiep o = oTrucTiep(m, tt, bayGio);
    OLichSu h = oLichSu(m.Id, o.online, !o.batTay.empty(), ls, bayGio);
    tongNhan = congLuuLuong(tongNhan, o.nhanByte);
    tongGui = congLuuLuong(tongGui, o.guiByte);
    may.push_back({{"id", m.Id},
                   {"bat", m.Bat},
                   {"co_tt", o.coTT},
                   {"online", o.online},
                   {"bat_tay", o.batTay},
                   {"diem_cuoi", o.diemCuoi},
                   {"nhan", o.nhan},
                   {"gui", o.gui}});
    // Only when the history has them, so a list without history is as before.
    if (!h.lanCuoiThay.empty()) may.back()["lan_cuoi_thay"] = h.lanCuoiThay;
    if (!h.thangNay.empty()) may.back()["thang_nay"] = h.thangNay;
  }
  nlohmann::ordered_json ra = {{"tunnel", tt.dangChay},
                               {"tong_nhan", docKichThuoc(tongNhan)},
                               {"tong_gui", docKichThuoc(tongGui)},
                               {"may", std::move(may)}};
  w.trangThai = 200;
  w.datTieuDe("Content-Type", "application/json; charset=utf-8");
  w.datTieuDe("Cache-Control", "no-store");
  // Names are not sent, but a stored text may still hold bytes that are not
  // UTF-8: replaced, never thrown over.
  w.than = ra.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace web
