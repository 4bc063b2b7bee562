#include "wg/chia_se_lan_chay.h"

KetQua<std::string> ChiaSeLanChay::chay(const Viec& viec) {
  std::unique_lock<std::mutex> khoa(mu_);
  if (dangChay_) {
    const uint64_t cho = soLanXong_ + 1;
    xong_.wait(khoa, [&] { return soLanXong_ >= cho; });
    return ketQua_;
  }
  dangChay_ = true;
  khoa.unlock();
  KetQua<std::string> kq = viec();
  khoa.lock();
  dangChay_ = false;
  ++soLanXong_;
  ketQua_ = kq;
  xong_.notify_all();
  return kq;
}
