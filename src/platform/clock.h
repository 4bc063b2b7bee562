// Wall-clock time in the machine's local zone.
#pragma once

#include <cstdint>

namespace platform {

struct GioDiaPhuong {
  int nam = 1, thang = 1, ngay = 1, gio = 0, phut = 0, giay = 0;
  int32_t nano = 0;
  int32_t lechGiay = 0;  // offset from UTC in seconds, east positive
};

// Now, as local date and time with the zone's offset at this instant.
GioDiaPhuong bayGio();

// Now as nanoseconds since 1970-01-01 00:00 UTC.
int64_t unixNanoBayGio();

}  // namespace platform
