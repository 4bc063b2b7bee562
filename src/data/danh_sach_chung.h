// The clients in name order as every page load reads them, with each one's
// search text folded once: built by the registry's owner once per change
// (SoDangKy::danhSachChung) and shared, never changed, until the next. It
// points into the record's client array instead of copying it.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/cau_hinh.h"

// The text a search matches on: name and note folded (data/bo_dau.h) and the
// VPN address, joined by line breaks (which no search word holds).
std::string chuTimKiem(const MayKhach& m);

class DanhSachChung {
 public:
  // A read-only walk over the clients.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = MayKhach;
    using difference_type = std::ptrdiff_t;
    using pointer = const MayKhach*;
    using reference = const MayKhach&;
    explicit const_iterator(const MayKhach* const* p = nullptr) : p_(p) {}
    reference operator*() const { return **p_; }
    pointer operator->() const { return *p_; }
    const_iterator& operator++() {
      ++p_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(p_++); }
    difference_type operator-(const const_iterator& o) const { return p_ - o.p_; }
    bool operator==(const const_iterator& o) const { return p_ == o.p_; }
    bool operator!=(const const_iterator& o) const { return p_ != o.p_; }

   private:
    const MayKhach* const* p_;
  };

  // The n clients from dau sorted by name (sapXepTheoTen's order), each
  // search text made. giu keeps them alive as long as the list; they never
  // change.
  DanhSachChung(const MayKhach* dau, size_t n, std::shared_ptr<const void> giu);

  size_t size() const { return may_.size(); }
  bool empty() const { return may_.empty(); }
  const MayKhach& operator[](size_t i) const { return *may_[i]; }
  const_iterator begin() const { return const_iterator(may_.data()); }
  const_iterator end() const { return const_iterator(may_.data() + may_.size()); }
  // The record's client array that the list sorts, in the array's own
  // order: a walk along it reads memory in order, one by name jumps about.
  const MayKhach* mang() const { return mang_; }
  // The place of (*this)[i] in mang().
  size_t viTriMang(size_t i) const { return static_cast<size_t>(may_[i] - mang_); }
  // chuTimKiem((*this)[i]), a view into this list.
  std::string_view chuTimKiemCua(size_t i) const {
    return std::string_view(chu_).substr(dau_[i], dau_[i + 1] - dau_[i]);
  }

 private:
  std::shared_ptr<const void> giu_;
  const MayKhach* mang_;              // kept by giu_
  std::vector<const MayKhach*> may_;  // into mang_
  std::string chu_;                   // every search text, one after another
  std::vector<size_t> dau_;           // where each starts in chu_, and the end
};
