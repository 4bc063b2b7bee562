#include "viec_nen/lay_mau.h"

#include <memory>
#include <vector>

namespace viec_nen {

ChayLayMau::ChayLayMau(platform::MoiTruong& mt, SoDangKy& so, DieuKhienWG& wg,
                       lich_su::KhoLichSu& kho, std::chrono::milliseconds chuKy)
    : mt_(mt),
      so_(so),
      wg_(wg),
      kho_(kho),
      chuKy_(chuKy),
      mauCuoi_(std::chrono::steady_clock::now() - chuKy) {
  wg_.datSauTrangThai([this](const TrangThaiWG& tt) {
    int64_t luc = mt_.unixNanoBayGio() / 1000000000;
    {
      std::lock_guard<std::mutex> giu(mu_);
      cho_ = tt;
      lucCho_ = luc;
      mauCuoi_ = std::chrono::steady_clock::now();
    }
    cv_.notify_all();
  });
  luong_ = std::thread([this] { chay(); });
}

ChayLayMau::~ChayLayMau() {
  // No status is handed over once this returns.
  wg_.datSauTrangThai(nullptr);
  {
    std::lock_guard<std::mutex> giu(mu_);
    dung_ = true;
  }
  cv_.notify_all();
  luong_.join();
}

void ChayLayMau::chay() {
  std::unique_lock<std::mutex> giu(mu_);
  while (!dung_) {
    if (cho_) {
      TrangThaiWG tt = std::move(*cho_);
      cho_.reset();
      int64_t luc = lucCho_;
      giu.unlock();
      std::shared_ptr<const DanhSachChung> ds = so_.danhSachChung();
      (void)kho_.ghiMau(luc, *ds, tt);  // its failures are logged inside
      giu.lock();
      continue;
    }
    auto han = mauCuoi_ + chuKy_;
    if (std::chrono::steady_clock::now() >= han) {
      // A failed read hands nothing over: wait a period before the next.
      mauCuoi_ = std::chrono::steady_clock::now();
      giu.unlock();
      (void)wg_.trangThaiWG();
      giu.lock();
      continue;
    }
    cv_.wait_until(giu, han);
  }
}

}  // namespace viec_nen
