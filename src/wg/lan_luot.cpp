#include "wg/lan_luot.h"

KetQua<std::string> LanLuot::chay(const Viec& viec) {
  std::unique_lock<std::mutex> khoa(mu_);
  const uint64_t so = ++soGoi_;
  xong_.wait(khoa, [&] { return daPhuc_ >= so || !dangChay_; });
  if (daPhuc_ >= so) return ketQua_;

  // Every call numbered up to here arrived before this run reads the state.
  dangChay_ = true;
  const uint64_t phuc = soGoi_;
  khoa.unlock();
  KetQua<std::string> kq = viec();
  khoa.lock();
  dangChay_ = false;
  daPhuc_ = phuc;
  ketQua_ = kq;
  xong_.notify_all();
  return kq;
}
