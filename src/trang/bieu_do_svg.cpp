#include "trang/bieu_do_svg.h"

#include <algorithm>

namespace web {

namespace {

constexpr int kCaoNhan = 16;  // room for the labels under the bars
constexpr int kLeTren = 4;    // so the tallest bar does not touch the edge
// A label is centred under its bar and wider than it: the last one ("16/12")
// needs this much room past the last bar, or the picture cuts it off.
constexpr int kLePhai = 10;

}  // namespace

int chieuCaoCot(int64_t giaTri, int64_t lonNhat) {
  if (giaTri <= 0 || lonNhat <= 0) return 0;
  // In long double: a count of bytes near 2^63 times the height overflows.
  long double ti = static_cast<long double>(giaTri) / static_cast<long double>(lonNhat);
  int cao = static_cast<int>(ti * kCaoVe + 0.5L);
  return std::clamp(cao, 1, kCaoVe);
}

DuLieuTrang duLieuBieuDo(const std::vector<CotBieuDo>& cot, const std::string& tieuDe) {
  int64_t lonNhat = 0;
  for (const CotBieuDo& c : cot) lonNhat = std::max(lonNhat, c.giaTri);
  const int rong = static_cast<int>(cot.size()) * (kRongCot + kCachCot) + kLePhai;
  const int day = kLeTren + kCaoVe;  // the bars' baseline
  DuLieuTrang d;
  d.set("Rong", std::to_string(rong));
  d.set("Cao", std::to_string(day + kCaoNhan));
  d.set("Day", std::to_string(day));
  d.set("TieuDe", tieuDe);
  DuLieuTrang ds{DuLieuTrang::type::list};
  for (size_t i = 0; i < cot.size(); ++i) {
    const CotBieuDo& c = cot[i];
    const int x = static_cast<int>(i) * (kRongCot + kCachCot) + kCachCot / 2;
    const int cao = chieuCaoCot(c.giaTri, lonNhat);
    DuLieuTrang o;
    o.set("X", std::to_string(x));
    o.set("Y", std::to_string(day - cao));
    o.set("Rong", std::to_string(kRongCot));
    o.set("Cao", std::to_string(cao));
    o.set("TieuDe", c.tieuDe);
    o.set("Nhan", c.nhan);
    o.set("NhanX", std::to_string(x + kRongCot / 2));
    o.set("NhanY", std::to_string(day + kCaoNhan - 4));
    ds.push_back(o);
  }
  d.set("Cot", ds);
  return d;
}

}  // namespace web
