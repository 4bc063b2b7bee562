/*
 * Reads the realtime clock and leaves the zone rules to the C library, which turns an instant into
 * local fields or local fields back into an instant. Fields shift by 1900 years and one month on
 * the way, since struct tm counts both from elsewhere.
 */
#include <ctime>

#include "platform/clock.h"

namespace platform {

GioDiaPhuong bayGio() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  localtime_r(&ts.tv_sec, &t);
  GioDiaPhuong g;
  g.nam = t.tm_year + 1900;
  g.thang = t.tm_mon + 1;
  g.ngay = t.tm_mday;
  g.gio = t.tm_hour;
  g.phut = t.tm_min;
  g.giay = t.tm_sec;
  g.nano = static_cast<int32_t>(ts.tv_nsec);
  g.lechGiay = static_cast<int32_t>(t.tm_gmtoff);
  return g;
}

int64_t unixNanoBayGio() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int32_t lechGiayTai(const GioDiaPhuong& g) {
  tm t{};
  t.tm_year = g.nam - 1900;
  t.tm_mon = g.thang - 1;
  t.tm_mday = g.ngay;
  t.tm_hour = g.gio;
  t.tm_min = g.phut;
  t.tm_sec = g.giay;
  t.tm_isdst = -1;  // let the zone's rules decide, not the flag of today
  time_t giay = mktime(&t);
  tm dp{};
  // -1 is also the valid second before 1970, so failure needs tm_isdst still negative: a
  // successful mktime sets it to zero or more.
  if (giay == static_cast<time_t>(-1) && t.tm_isdst < 0) return bayGio().lechGiay;
  if (localtime_r(&giay, &dp) == nullptr) return bayGio().lechGiay;
  return static_cast<int32_t>(dp.tm_gmtoff);
}

}  // namespace platform
