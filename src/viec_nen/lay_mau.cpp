#include "viec_nen/lay_mau.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/resources.h"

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
  using Dong = std::chrono::steady_clock;
  std::unique_lock<std::mutex> giu(mu_);
  while (!dung_) {
    if (cho_ && Dong::now() >= duocGhi_) {
      TrangThaiWG tt = std::move(*cho_);
      cho_.reset();
      int64_t luc = lucCho_;
      giu.unlock();
      const Dong::time_point batDau = Dong::now();
      std::shared_ptr<const DanhSachChung> ds = so_.danhSachChung();
      (void)kho_.ghiMau(luc, *ds, tt);  // its failures are logged inside
      // A write over thousands of clients leaves megabytes of freed blocks
      // behind; it is the only work of the quiet spell after it.
      tt = TrangThaiWG();
      ds.reset();
      platform::traBoNhoRanh();
      const Dong::time_point xong = Dong::now();
      duocGhi_ = xong + std::min<Dong::duration>((xong - batDau) * kNghiSauGhi, chuKy_);
      giu.lock();
      continue;
    }
    if (cho_) {
      cv_.wait_until(giu, duocGhi_);
      continue;
    }
    auto han = mauCuoi_ + chuKy_;
    if (Dong::now() >= han) {
      // A failed read hands nothing over: wait a period before the next.
      mauCuoi_ = Dong::now();
      giu.unlock();
      (void)wg_.trangThaiWG();
      giu.lock();
      continue;
    }
    cv_.wait_until(giu, han);
  }
}

}  // namespace viec_nen
