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

// The zone's offset from UTC (east positive) in force at the local date and
// time g (its nano and lechGiay are ignored): daylight saving time counts
// when it is in force on that date, whatever today is. A local time that the
// clocks skip or pass twice gets one of the offsets around it. When the
// system cannot tell, the offset of now.
int32_t lechGiayTai(const GioDiaPhuong& g);

}  // namespace platform
