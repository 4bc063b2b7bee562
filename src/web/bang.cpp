// The dashboard "/" and the relative time of a handshake.
#include <limits>
#include <vector>

#include "data/bo_cai.h"
#include "data/may_khach.h"
#include "platform/clock.h"
#include "web/du_lieu_trang.h"
#include "web/xu_ly.h"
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

void xuLyBang(const YeuCau& r, TraLoi& w) {
  // "/" also catches every path without a route of its own.
  if (r.duongDan != "/") {
    w.khongThay();
    return;
  }
  // The one status command of this page load.
  TrangThaiWG tt = trangThaiWG();
  std::vector<MayKhach> ds = danhSachSapXep();
  int64_t bayGio = platform::unixNanoBayGio();

  DuLieuTrang peers{DuLieuTrang::type::list};
  for (const MayKhach& m : ds) {
    DuLieuTrang dong = duLieuMay(m);
    bool online = false;
    std::string batTay;
    auto it = tt.peers.find(m.KhoaCong);
    if (it != tt.peers.end() && it->second.BatTay > 0) {
      int64_t kc = khoangCachTu(it->second.BatTay, bayGio);
      online = kc < kTrucTuyen;
      batTay = docKhoangCach(kc);
    }
    dong.set("Online", online);
    dong.set("BatTay", batTay);
    peers.push_back(dong);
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

  DuLieuTrang d;
  d.set("Peers", peers);
  d.set("TunnelBat", tt.dangChay);
  d.set("CoCaiWG", duongDanWG().coCai);
  d.set("Cfg", duLieuCfg());
  d.set("SoMay", std::to_string(ds.size()));
  d.set("ThongBao", r.giaTriQuery("tb"));
  d.set("BoCai", dsBoCai);
  d.set("CoBoCai", !boCai.empty());
  hienTrang(w, "index.html", d);
}

}  // namespace web
