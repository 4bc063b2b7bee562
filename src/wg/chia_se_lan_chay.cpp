/*
 * The first caller runs the job unlocked; others sleep until the run count moves.
 */
#include "wg/chia_se_lan_chay.h"

KetQua<std::string> ChiaSeLanChay::chay(const Viec& viec) {
  std::unique_lock<std::mutex> giu(mu_);
  if (dangChay_) {
    // Unlike dangChay_, the count still shows this run ended if another has begun.
    const uint64_t cho = soLanXong_ + 1;
    xong_.wait(giu, [&] { return soLanXong_ >= cho; });
    return ketQua_;
  }
  dangChay_ = true;
  giu.unlock();
  KetQua<std::string> kq = viec();
  giu.lock();
  dangChay_ = false;
  ++soLanXong_;
  ketQua_ = kq;
  xong_.notify_all();
  return kq;
}
