/*
 * Decides under one mutex whether a refusal is logged: within the interval it raises the key's
 * skipped count, otherwise it returns that count and restarts the interval.
 */
#include "trang/nhat_ky_tu_choi.h"

#include <utility>

namespace web {

// Zero becomes 1: otherwise an empty table would count as full and ghiDuoc would erase end().
NhatKyTuChoi::NhatKyTuChoi(platform::MoiTruong& mt, size_t soDiaChiToiDa)
    : mt_(mt), toiDa_(soDiaChiToiDa == 0 ? 1 : soDiaChiToiDa) {}

std::optional<uint64_t> NhatKyTuChoi::ghiDuoc(const std::string& khoa) {
  int64_t bayGio = mt_.donDieuNano();
  std::lock_guard<std::mutex> giu(mu_);
  auto it = muc_.find(khoa);
  if (it != muc_.end() && bayGio - it->second.lanGhi < kKhoangNs) {
    ++it->second.boQua;
    return std::nullopt;
  }
  if (it == muc_.end()) {
    if (muc_.size() >= toiDa_) {
      // A linear scan, only when full: cheaper than the refusal's page.
      auto cu = muc_.begin();
      for (auto j = muc_.begin(); j != muc_.end(); ++j) {
        if (j->second.lanGhi < cu->second.lanGhi) cu = j;
      }
      muc_.erase(cu);
    }
    it = muc_.emplace(khoa, Muc()).first;
  }
  uint64_t boQua = it->second.boQua;
  it->second = {bayGio, 0};
  return boQua;
}

}  // namespace web
