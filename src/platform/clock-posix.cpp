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

}  // namespace platform
