/*
 * Sorts pointers to the clients by lower-cased name and packs their search texts into one string,
 * with offsets marking where each starts.
 */
#include "data/danh_sach_chung.h"

#include <algorithm>
#include <utility>

#include "data/bo_dau.h"
#include "platform/text.h"

std::string chuTimKiem(const MayKhach& m) {
  return boDau(m.Ten) + "\n" + boDau(m.GhiChu) + "\n" + m.DiaChiVPN;
}

DanhSachChung::DanhSachChung(const MayKhach* dau, size_t n, std::shared_ptr<const void> giu)
    : giu_(std::move(giu)), mang_(dau) {
  // The order of sapXepTheoTen: lower-case each name once, not on every
  // comparison.
  const MayKhach* ds = dau;
  std::vector<std::pair<std::string, size_t>> khoa;
  khoa.reserve(n);
  for (size_t i = 0; i < n; ++i) khoa.emplace_back(platform::chuThuong(ds[i].Ten), i);
  // Equal names are ordered by index, so duplicates keep the array's order.
  std::sort(khoa.begin(), khoa.end());
  may_.reserve(n);
  for (const auto& k : khoa) may_.push_back(&ds[k.second]);
  dau_.reserve(may_.size() + 1);
  for (const MayKhach* m : may_) {
    dau_.push_back(chu_.size());
    chu_ += chuTimKiem(*m);
  }
  // Closes the last text: lengths 5 and 7 give 0, 5, 12.
  dau_.push_back(chu_.size());
  chu_.shrink_to_fit();
}
