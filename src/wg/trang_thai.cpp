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
  KetQua<TrangThaiWG> kq = lanTrangThai_.chay([&]() -> KetQua<TrangThaiWG> {
    // One run at a time: the counter needs no lock of its own.
    TrangThaiWG ra;
    ra.lan = ++soLanDump_;
    KetQua<std::string> dump = mt_.chayChuongTrinh(dd.wgExe, {"show", tenTunnel(), "dump"}, cach);
    if (dump.loi) return {ra, dump.loi};
    coDumpCuoi_.store(dump.giaTri.size());
    ra.peers = BangTrangThai::tuDump(std::move(dump.giaTri));
    ra.dangChay = true;
    return {std::move(ra), Loi()};
  });
  tt.lan = kq.giaTri.lan;
  if (kq.loi) return tt;
  tt = std::move(kq.giaTri);
  std::lock_guard<std::mutex> giu(muSau_);
  if (sauTrangThai_) sauTrangThai_(tt);
  return tt;
}

void DieuKhienWG::datSauTrangThai(std::function<void(const TrangThaiWG&)> sau) {
  std::lock_guard<std::mutex> giu(muSau_);
  sauTrangThai_ = std::move(sau);
}
