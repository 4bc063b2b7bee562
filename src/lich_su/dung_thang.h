// A client's traffic of the month as the quotas count it: received plus sent.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "lich_su/lich_su.h"

namespace lich_su {

// nhan + gui, negatives as zero, held at the largest value instead of wrapping.
inline int64_t tongHaiChieu(const LuuLuong& ll) {
  constexpr int64_t kLonNhat = std::numeric_limits<int64_t>::max();
  int64_t nhan = ll.nhan < 0 ? 0 : ll.nhan;
  int64_t gui = ll.gui < 0 ? 0 : ll.gui;
  return nhan > kLonNhat - gui ? kLonNhat : nhan + gui;
}

// Received plus sent bytes per client id since tu (Unix seconds, the start
// of the month). ls null (no history): empty.
inline std::map<std::string, int64_t> dungTuDauThang(LichSu* ls, int64_t tu) {
  std::map<std::string, int64_t> ra;
  if (ls == nullptr) return ra;
  for (const auto& [id, ll] : ls->tongTuDauThang(tu)) ra[id] = tongHaiChieu(ll);
  return ra;
}

}  // namespace lich_su
