// Bar charts drawn by the program as inline SVG (the page part
// mau/bieu-do.html): no script, no font file, readable by a screen reader
// (the chart's title, and each bar's own title with its figure). The
// geometry is worked out here; the template writes it, escaping the texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trang/xu_ly.h"

namespace web {

// One bar: its value (negatives count as zero), the label under it ("" for
// none) and its title, the text a screen reader or a pointer's tooltip gives.
struct CotBieuDo {
  int64_t giaTri = 0;
  std::string nhan;
  std::string tieuDe;
};

// The chart's drawing area: bars of kRongCot with kCachCot between them,
// kCaoVe high for the largest value, labels below.
inline constexpr int kRongCot = 14;
inline constexpr int kCachCot = 4;
inline constexpr int kCaoVe = 120;

// The height in pixels of a bar of value giaTri when the largest is lonNhat:
// in proportion, rounded to the nearest pixel, at least 1 for a value above
// zero, 0 for zero (and for every bar when all are zero).
int chieuCaoCot(int64_t giaTri, int64_t lonNhat);

// The data of mau/bieu-do.html for one chart: Rong, Cao and Day (the
// viewBox's size and the bars' baseline), TieuDe, and Cot, one per bar in
// order: X, Y, Rong, Cao, TieuDe, and Nhan with NhanX and NhanY when labelled.
DuLieuTrang duLieuBieuDo(const std::vector<CotBieuDo>& cot, const std::string& tieuDe);

}  // namespace web
