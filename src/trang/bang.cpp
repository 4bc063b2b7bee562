// The dashboard "/" and the relative time of a handshake.
#include <limits>
#include <optional>
#include <vector>

#include "data/bo_cai.h"
#include "data/het_han.h"
#include "data/may_khach.h"
#include "platform/clock.h"
#include "trang/du_lieu_trang.h"
#include "trang/kich_thuoc.h"
#include "trang/thong_bao.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"
#include "wg/ap_dung.h"
#include "wg/trang_thai.h"

namespace web {
namespace {

constexpr int64_t kGiay = 1000000000;
constexpr int64_t kTrucTuyen = 180 * kGiay;  // a handshake younger than this: online

// Now minus a handshake given in Unix seconds (> 0), in nanoseconds. A time
// too far ahead for 64 bits of nanoseconds saturates instead of wrapping.
int64_t khoangCachTu(int64_t batTayGiay, int64_t bayGioNano) {
  if (batTayGiay > std::numeric_limits<int64_t>::max() / kGiay) {
    return std::numeric_limits<int64_t>::min();
  }
  return bayGioNano - batTayGiay * kGiay;
}

// a + b for counters that are never negative, held at the largest value.
int64_t congBaoHoa(int64_t a, int64_t b) {
  if (b <= 0) return a;
  return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max() : a + b;
}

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
  auto it = tt.peers.find(m.KhoaCong);
  if (it == tt.peers.end()) return o;
  const TrangThaiPeer& p = it->second;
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
  o.diemCuoi = p.DiemCuoi;
  return o;
}

int64_t congLuuLuong(int64_t a, int64_t b) { return congBaoHoa(a, b); }

void xuLyBang(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  // "/" also catches every path without a route of its own.
  if (r.duongDan != "/") {
    w.khongThay();
    return;
  }
  // The one status command of this page load.
  veBang(ud, r, ud.wg().trangThaiWG(), w);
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
  std::vector<MayKhach> ds = danhSachSapXep(ud.so());
  int64_t bayGio = platform::unixNanoBayGio();

  DuLieuTrang d;
  DuLieuTrang& peers = d["Peers"];
  peers = DuLieuTrang{DuLieuTrang::type::list};
  // Rows are built in place: the engine gives no mutable access to a list's
  // items, and copying a row copies every field of it.
  auto& hang = const_cast<kainjow::mustache::list&>(peers.list_value());
  hang.reserve(ds.size());
  int64_t tongNhan = 0, tongGui = 0;
  for (const MayKhach& m : ds) {
    hang.emplace_back();
    DuLieuTrang& dong = hang.back();
    ganMay(dong, m);
    OTrucTiep o = oTrucTiep(m, tt, bayGio);
    if (o.coTT) {
      dong["CoTT"] = DuLieuTrang(true);
      dong["Nhan"] = DuLieuTrang(std::move(o.nhan));
      dong["Gui"] = DuLieuTrang(std::move(o.gui));
      dong["DiemCuoi"] = DuLieuTrang(std::move(o.diemCuoi));
      tongNhan = congBaoHoa(tongNhan, o.nhanByte);
      tongGui = congBaoHoa(tongGui, o.guiByte);
    }
    // Locked because its date has passed (by the sweep, or by hand since).
    const bool hetHanKhoa = !m.Bat && daHetHan(m, bayGio);
    dong["HetHanKhoa"] = DuLieuTrang(hetHanKhoa);
    // Its lock has not reached WireGuard yet: the sweep tries again.
    dong["ChuaApDung"] = DuLieuTrang(hetHanKhoa && ud.wg().hetHanChoApDung().co(m.Id));
    // The row the notice is about: marked, and the page script scrolls to it.
    dong["VuaDoi"] = DuLieuTrang(viec && !viec->id.empty() && viec->id == m.Id);
    dong["Online"] = DuLieuTrang(o.online);
    dong["BatTay"] = DuLieuTrang(std::move(o.batTay));
  }

  std::vector<FileBoCai> boCai = danhSachBoCai();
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
  d["CoCaiWG"] = DuLieuTrang(duongDanWG().coCai);
  d["Cfg"] = duLieuCfg(ud.so());
  d["MatKhauBanDau"] = DuLieuTrang(conMatKhauBanDau(ud.so()));
  d["SoMay"] = DuLieuTrang(std::to_string(ds.size()));
  d["TongNhan"] = DuLieuTrang(docKichThuoc(tongNhan));
  d["TongGui"] = DuLieuTrang(docKichThuoc(tongGui));
  if (viec) {
    d["ThongBaoLoi"] = DuLieuTrang(viec->loai == LoaiThongBao::Loi);
    d["ThongBaoCam"] = DuLieuTrang(viec->loai == LoaiThongBao::CanhBao);
    d["ThongBao"] = DuLieuTrang(viec->chu);
  }
  d["BoCai"] = std::move(dsBoCai);
  d["CoBoCai"] = DuLieuTrang(!boCai.empty());
  ud.hienTrang(w, "index.html", d);
}

}  // namespace web
