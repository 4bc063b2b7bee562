#include "wg/lan_luot.h"

#include <exception>

namespace {

// The job's result; an exception it throws becomes an error, so that it
// reaches every waiter and the turn passes on.
KetQua<std::string> chayBat(const LanLuot::Viec& viec) { return chayBatLoi<std::string>(viec); }

}  // namespace

KetQua<std::string> LanLuot::chay(const Viec& viec) {
  std::unique_lock<std::mutex> giu(mu_);
  const uint64_t so = ++soGoi_;
  xong_.wait(giu, [&] { return daPhuc_ >= so || !dangChay_; });
  if (daPhuc_ >= so) return ketQua_;

  // Every call numbered up to here arrived before this run reads the state.
  dangChay_ = true;
  const uint64_t phuc = soGoi_;
  giu.unlock();
  KetQua<std::string> kq = chayBat(viec);
  giu.lock();
  dangChay_ = false;
  daPhuc_ = phuc;
  ketQua_ = kq;
  xong_.notify_all();
  return kq;
}
