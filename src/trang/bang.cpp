// The dashboard "/" and the relative time of a handshake.
#include <limits>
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
  std::vector<MayKhach> ds = danhSachSapXep(ud.so());
  int64_t bayGio = ud.moiTruong().unixNanoBayGio();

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
    bool online = false;
    std::string batTay;
    auto it = tt.peers.find(m.KhoaCong);
    if (it != tt.peers.end()) {
      const TrangThaiPeer& p = it->second;
      if (p.BatTay > 0) {
        int64_t kc = khoangCachTu(p.BatTay, bayGio);
        online = kc < kTrucTuyen;
        batTay = docKhoangCach(kc);
      }
      dong["CoTT"] = DuLieuTrang(true);
      dong["Nhan"] = DuLieuTrang(docKichThuoc(p.Nhan));
      dong["Gui"] = DuLieuTrang(docKichThuoc(p.Gui));
      dong["DiemCuoi"] = DuLieuTrang(p.DiemCuoi);
      tongNhan = congBaoHoa(tongNhan, p.Nhan);
      tongGui = congBaoHoa(tongGui, p.Gui);
    }
    // Locked because its date has passed (by the sweep, or by hand since).
    const bool hetHanKhoa = !m.Bat && daHetHan(m, bayGio);
    dong["HetHanKhoa"] = DuLieuTrang(hetHanKhoa);
    // Its lock has not reached WireGuard yet: the sweep tries again.
    dong["ChuaApDung"] = DuLieuTrang(hetHanKhoa && ud.wg().hetHanChoApDung().co(m.Id));
    dong["Online"] = DuLieuTrang(online);
    dong["BatTay"] = DuLieuTrang(batTay);
  }

  std::vector<FileBoCai> boCai = danhSachBoCai(ud.moiTruong());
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
  d["SoMay"] = DuLieuTrang(std::to_string(ds.size()));
  d["TongNhan"] = DuLieuTrang(docKichThuoc(tongNhan));
  d["TongGui"] = DuLieuTrang(docKichThuoc(tongGui));
  std::string thongBao = docThongBao(r);
  // A failed action's notice: the error style.
  d["ThongBaoLoi"] = DuLieuTrang(thongBao.rfind("Loi:", 0) == 0);
  d["ThongBao"] = DuLieuTrang(std::move(thongBao));
  d["BoCai"] = std::move(dsBoCai);
  d["CoBoCai"] = DuLieuTrang(!boCai.empty());
  ud.hienTrang(w, "index.html", d);
}

}  // namespace web
