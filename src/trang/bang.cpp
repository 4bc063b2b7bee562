// The dashboard "/" and the relative time of a handshake.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "data/bo_cai.h"
#include "data/het_han.h"
#include "data/may_khach.h"
#include "platform/clock.h"
#include "trang/che_do_xem.h"
#include "trang/du_lieu_trang.h"
#include "trang/kich_thuoc.h"
#include "trang/loc_bang.h"
#include "trang/o_lich_su.h"
#include "trang/o_xem_bang.h"
#include "trang/thong_bao.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"
#include "wg/ap_dung.h"
#include "wg/trang_thai.h"

namespace web {
namespace {

std::string dem(int64_t so, const char* donVi) {
  return std::to_string(so) + " " + donVi + " truoc";
}

}  // namespace

std::string docKhoangCach(int64_t d) {
  if (d < 60 * kGiay) return dem(d / kGiay, "giay");  // truncates toward zero
  if (d < 3600 * kGiay) return dem(d / (60 * kGiay), "phut");
  if (d < 86400 * kGiay) return dem(d / (3600 * kGiay), "gio");
  return dem(d / (3600 * kGiay) / 24, "ngay");
}

OTrucTiep oTrucTiep(const MayKhach& m, const TrangThaiWG& tt, int64_t bayGio) {
  OTrucTiep o;
  const TrangThaiPeer* tim = tt.peers.tim(m.KhoaCong);
  if (tim == nullptr) return o;
  const TrangThaiPeer& p = *tim;
  if (p.BatTay > 0) {
    int64_t kc = khoangCachTu(p.BatTay, bayGio);
    o.online = kc < kTrucTuyen;
    o.batTay = docKhoangCach(kc);
  }
  o.coTT = true;
  o.nhanByte = p.Nhan;
  o.guiByte = p.Gui;
  o.nhan = docKichThuoc(p.Nhan);
  o.gui = docKichThuoc(p.Gui);
  o.diemCuoi = std::string(p.DiemCuoi);
  return o;
}

void xuLyBang(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  // "/" also catches every path without a route of its own.
  if (r.duongDan != "/") {
    w.khongThay();
    return;
  }
  // The one status command of this page load, shared with the loads that
  // come while it runs; only the page's own building waits at the door, so
  // loads behind a hung command all end with it. Those waiting at the door
  // hold the newest of their statuses between them.
  TrangThaiWG tt = ud.wg().trangThaiWG();
  CuaHep::Luot luot(ud.cuaDanhSach(), tt);
  veBang(ud, r, tt, w);
}

void veBang(UngDungWeb& ud, const YeuCau& r, const TrangThaiWG& tt, TraLoi& w) {
  // An action's notice, shown this once; else the apply button's.
  std::optional<ThongBaoViec> viec = layThongBao(r, w);
  if (!viec) {
    std::string tb = docThongBao(r);
    if (!tb.empty()) {
      // A failed apply's notice: the error style.
      bool loi = tb.rfind("Loi:", 0) == 0;
      viec = ThongBaoViec{loi ? LoaiThongBao::Loi : LoaiThongBao::ThanhCong, tb, ""};
    }
  }
  // The registry's shared list in name order: nothing copied per load.
  const std::shared_ptr<const DanhSachChung> ds = ud.so().danhSachChung();
  int64_t bayGio = ud.moiTruong().unixNanoBayGio();
  const CheDoXem v = cheDoTuTruyVan(r);
  const LuaChonBang chon = chonMay(*ds, tt, bayGio, v);
  const TrangBang t = chiaTrang(static_cast<int64_t>(chon.may.size()), v.trang);
  CheDoXem xem = v;
  xem.trang = t.trang;

  // The history's figures for the rows: last seen, this month's traffic.
  const LichSuBang ls = docLichSuBang(ud);

  DuLieuTrang d;
  DuLieuTrang& peers = d["Peers"];
  peers = DuLieuTrang{DuLieuTrang::type::list};
  // Rows are built in place: the engine gives no mutable access to a list's
  // items, and copying a row copies every field of it.
  auto& hang = const_cast<kainjow::mustache::list&>(peers.list_value());
  hang.reserve(static_cast<size_t>(t.cuoi - t.dau));
  for (int64_t i = t.dau; i < t.cuoi; ++i) {
    const MayDaChon& c = chon.may[static_cast<size_t>(i)];
    const MayKhach& m = *c.may;
    hang.emplace_back();
    DuLieuTrang& dong = hang.back();
    ganMay(dong, m);
    if (c.tt) {
      dong["CoTT"] = DuLieuTrang(true);
      dong["Nhan"] = DuLieuTrang(docKichThuoc(c.tt->Nhan));
      dong["Gui"] = DuLieuTrang(docKichThuoc(c.tt->Gui));
      dong["DiemCuoi"] = DuLieuTrang(std::string(c.tt->DiemCuoi));
    }
    // Locked because its date has passed (by the sweep, or by hand since).
    dong["HetHanKhoa"] = DuLieuTrang(c.hetHanKhoa);
    // Its lock has not reached WireGuard yet: the sweep tries again.
    dong["ChuaApDung"] = DuLieuTrang((c.hetHanKhoa || (!m.Bat && !m.KhoaHanMuc.empty())) &&
                                     ud.wg().hetHanChoApDung().co(m.Id));
    // The row the notice is about: marked, and the page script scrolls to it.
    dong["VuaDoi"] = DuLieuTrang(viec && !viec->id.empty() && viec->id == m.Id);
    dong["Online"] = DuLieuTrang(c.online);
    dong["BatTay"] = DuLieuTrang(c.coBatTay ? docKhoangCach(c.khoangCach) : std::string());
    OLichSu o = oLichSu(m.Id, c.online, c.coBatTay, ls, bayGio);
    dong["LanCuoiThay"] = DuLieuTrang(std::move(o.lanCuoiThay));
    dong["ThangNay"] = DuLieuTrang(std::move(o.thangNay));
  }
  ganCheDoXem(d, xem, t, static_cast<int64_t>(chon.may.size()));

  // A view-only account gets no control that only leads to a refusal.
  const bool quanTri = ud.laQuanTri(r);
  std::vector<FileBoCai> boCai;
  if (quanTri) boCai = danhSachBoCai(ud.moiTruong());
  DuLieuTrang dsBoCai{DuLieuTrang::type::list};
  for (const FileBoCai& f : boCai) {
    DuLieuTrang muc;
    muc.set("Ten", f.Ten);
    muc.set("TenURL", f.TenURL);
    muc.set("Kb", std::to_string(f.Kb));
    dsBoCai.push_back(muc);
  }

  d["TunnelBat"] = DuLieuTrang(tt.dangChay);
  d["DangApDungDau"] = DuLieuTrang(ud.wg().dangApDungDau());
  d["CoCaiWG"] = DuLieuTrang(duongDanWG(ud.moiTruong()).coCai);
  d["Cfg"] = duLieuCfg(ud.so());
  d["SoMay"] = DuLieuTrang(docSoNghin(static_cast<int64_t>(chon.may.size())));
  d["SoTrucTuyen"] = DuLieuTrang(docSoNghin(chon.soTrucTuyen));
  d["SoKhoa"] = DuLieuTrang(docSoNghin(chon.soKhoa));
  d["TongNhan"] = DuLieuTrang(docKichThuoc(chon.tongNhan));
  d["TongGui"] = DuLieuTrang(docKichThuoc(chon.tongGui));
  d["QuanTri"] = DuLieuTrang(quanTri);
  // Its link leads to the settings, which only an administrator may open.
  d["MatKhauBanDau"] = DuLieuTrang(quanTri && conMatKhauBanDau(ud.so()));
  if (viec) {
    d["ThongBaoLoi"] = DuLieuTrang(viec->loai == LoaiThongBao::Loi);
    d["ThongBaoCam"] = DuLieuTrang(viec->loai == LoaiThongBao::CanhBao);
    d["ThongBao"] = DuLieuTrang(viec->chu);
  }
  d["CanhBaoLichSu"] = DuLieuTrang(ud.lichSu() != nullptr ? ud.lichSu()->canhBao() : std::string());
  d["BoCai"] = std::move(dsBoCai);
  d["CoBoCai"] = DuLieuTrang(!boCai.empty());
  ud.hienTrang(w, "index.html", d);
}

}  // namespace web
