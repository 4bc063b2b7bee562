/*
 * Counts free places under one mutex: the constructor takes a place, sleeping while none is left,
 * and the destructor gives it back and wakes one waiter.
 */
#include "trang/cua_hep.h"

#include <utility>

namespace web {

CuaHep::Luot::Luot(CuaHep& c, TrangThaiWG& tt) : c_(c) {
  std::unique_lock<std::mutex> giu(c_.mu_);
  if (c_.con_ == 0) {
    if (c_.soCho_ == 0 || tt.lan >= c_.moiNhat_.lan) c_.moiNhat_ = std::move(tt);
    // Releases a status older than the kept one before sleeping.
    tt = TrangThaiWG();
    ++c_.soCho_;
    c_.cv_.wait(giu, [this] { return c_.con_ > 0; });
    tt = c_.moiNhat_;
    if (--c_.soCho_ == 0) c_.moiNhat_ = TrangThaiWG();
  }
  --c_.con_;
}

int CuaHep::dangCho() {
  std::lock_guard<std::mutex> giu(mu_);
  return soCho_;
}

CuaHep::Luot::~Luot() {
  {
    std::lock_guard<std::mutex> giu(c_.mu_);
    ++c_.con_;
  }
  c_.cv_.notify_one();
}

}  // namespace web
