/*
 * Holds two maps behind shared pointers and copies a map before changing it while somebody else
 * still holds it. nap fills them, capNhat folds each sample in, and readers get the pointers
 * themselves or, from tongTu, a filtered copy. Any real change also drops the kept dashboard
 * figures.
 */
#include "lich_su/so_lieu_nho.h"

#include <utility>

namespace lich_su {

void SoLieuNho::nap(BangThay thay, int64_t dauThang, BangThang thang) {
  thay_ = std::make_shared<BangThay>(std::move(thay));
  dauThang_ = dauThang;
  thang_ = std::make_shared<BangThang>(std::move(thang));
  soLieu_.reset();
}

void SoLieuNho::capNhat(const BangThay& thayMoi, int64_t dauThang, const BangThang& tang,
                        const std::vector<std::string>& boDi) {
  if (thayMoi.empty() && tang.empty() && boDi.empty()) return;
  // A dashboard load may still hold the figures handed out: they stay as
  // they were.
  soLieu_.reset();
  // The reset above comes first, so that kept figures nobody else holds no longer count as a user
  // of the map and force a copy.
  if ((!thayMoi.empty() || !boDi.empty()) && thay_.use_count() > 1) {
    thay_ = std::make_shared<BangThay>(*thay_);
  }
  for (const auto& [id, t] : thayMoi) (*thay_)[id] = t;
  if (!tang.empty() && dauThang > dauThang_) {
    dauThang_ = dauThang;
    thang_ = std::make_shared<BangThang>();
  }
  if ((dauThang == dauThang_ && !tang.empty()) || !boDi.empty()) {
    if (thang_.use_count() > 1) thang_ = std::make_shared<BangThang>(*thang_);
  }
  // Traffic of an earlier month fails both tests and is left out: with 200 held, a sample for 100
  // adds nothing.
  if (dauThang == dauThang_) {
    for (const auto& [id, ll] : tang) {
      LuuLuong& cu = (*thang_)[id];
      cu.nhan += ll.nhan;
      cu.gui += ll.gui;
    }
  }
  // Forgetting comes last, so a client both sampled and forgotten in one call ends up absent.
  for (const std::string& id : boDi) {
    thay_->erase(id);
    thang_->erase(id);
  }
}

void SoLieuNho::gon() {
  thay_ = std::make_shared<BangThay>(*thay_);
  thang_ = std::make_shared<BangThang>(*thang_);
  // The figures kept would hold the old ones as well.
  soLieu_.reset();
}

std::optional<SoLieuNho::BangThang> SoLieuNho::tongTu(int64_t tu, bool laDauThang) const {
  std::shared_ptr<const BangThang> chung = thangChung(tu, laDauThang);
  if (!chung) return std::nullopt;
  BangThang ra;
  for (const auto& [id, ll] : *chung) {
    if (ll.nhan != 0 || ll.gui != 0) ra.emplace_hint(ra.end(), id, ll);
  }
  return ra;
}

std::shared_ptr<const SoLieuNho::BangThang> SoLieuNho::thangChung(int64_t tu,
                                                                  bool laDauThang) const {
  if (tu == dauThang_) return thang_;
  // Without laDauThang a later tu may lie inside the month held, whose totals cannot be split by
  // day.
  if (laDauThang && tu > dauThang_) return std::make_shared<const BangThang>();
  return nullptr;
}

std::shared_ptr<const SoLieuBang> SoLieuNho::soLieuGiu(int64_t tu) const {
  return soLieu_ && tuSoLieu_ == tu ? soLieu_ : nullptr;
}

void SoLieuNho::giuSoLieu(int64_t tu, std::shared_ptr<const SoLieuBang> sl) {
  tuSoLieu_ = tu;
  soLieu_ = std::move(sl);
}

}  // namespace lich_su
