// Local calendar days for the history: a day starts at local midnight, with
// the zone's offset of that date (the system seam's lechGiayTai), so a day
// around a daylight saving change lasts 23 or 25 hours.
#pragma once

#include <cstdint>

#include "platform/moi_truong.h"

namespace lich_su {

// Unix seconds of the local midnight that starts the day holding t.
int64_t dauNgay(platform::MoiTruong& mt, int64_t t);
// The local midnight after the one that starts the day holding t.
int64_t dauNgaySau(platform::MoiTruong& mt, int64_t t);

}  // namespace lich_su
