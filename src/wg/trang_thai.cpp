#include "wg/trang_thai.h"

#include <string>
#include <utility>

#include "data/cau_hinh.h"
#include "platform/process.h"
#include "wg/ap_dung.h"

BangTrangThai docDump(const std::string& dump) {
  BangTrangThai b = BangTrangThai::tuDump(dump);
  (void)b.size();  // read whole now
  return b;
}

TrangThaiWG DieuKhienWG::trangThaiWG(std::chrono::milliseconds thoiHan) {
  TrangThaiWG tt;
  DuongDanWG dd = duongDanWG(mt_);
  if (!dd.coCai) return tt;
  // Standard output only. A dump is read by whoever waits for it: a command
  // that hangs holds up the loads that came during it, not one more each.
  // They share one table over its text, read as far as their pages ask.
  platform::CachChay cach;
  cach.thoiHan = thoiHan;
  // About the last one's size, and a little more for peers added since.
  const size_t coCuoi = coDumpCuoi_.load();
  cach.duKienDauRa = coCuoi + coCuoi / 8;
  KetQua<BangTrangThai> kq = lanTrangThai_.chay([&]() -> KetQua<BangTrangThai> {
    KetQua<std::string> dump = mt_.chayChuongTrinh(dd.wgExe, {"show", tenTunnel(), "dump"}, cach);
    if (dump.loi) return {{}, dump.loi};
    coDumpCuoi_.store(dump.giaTri.size());
    return {BangTrangThai::tuDump(std::move(dump.giaTri)), Loi()};
  });
  if (kq.loi) return tt;
  tt.peers = std::move(kq.giaTri);
  tt.dangChay = true;
  std::lock_guard<std::mutex> giu(muSau_);
  if (sauTrangThai_) sauTrangThai_(tt);
  return tt;
}

void DieuKhienWG::datSauTrangThai(std::function<void(const TrangThaiWG&)> sau) {
  std::lock_guard<std::mutex> giu(muSau_);
  sauTrangThai_ = std::move(sau);
}
