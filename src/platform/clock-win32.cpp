#include <windows.h>

#include "platform/clock.h"

namespace platform {
namespace {

// FILETIME counts 100 ns steps from 1601-01-01 UTC.
constexpr int64_t kTu1601Den1970 = 116444736000000000LL;

int64_t soBuoc(const FILETIME& ft) {
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

}  // namespace

GioDiaPhuong bayGio() {
  FILETIME ft{};
  GetSystemTimePreciseAsFileTime(&ft);
  SYSTEMTIME utc{}, dp{};
  FileTimeToSystemTime(&ft, &utc);
  // The zone's rules applied to this instant, so the offset includes
  // daylight saving time exactly when it is in force.
  TIME_ZONE_INFORMATION vung{};
  FILETIME ftDp{};
  bool coVung = GetTimeZoneInformation(&vung) != TIME_ZONE_ID_INVALID &&
                SystemTimeToTzSpecificLocalTime(&vung, &utc, &dp) &&
                SystemTimeToFileTime(&dp, &ftDp);
  if (!coVung) dp = utc;
  GioDiaPhuong g;
  g.nam = dp.wYear;
  g.thang = dp.wMonth;
  g.ngay = dp.wDay;
  g.gio = dp.wHour;
  g.phut = dp.wMinute;
  g.giay = dp.wSecond;
  g.nano = static_cast<int32_t>(soBuoc(ft) % 10000000 * 100);
  if (coVung) {
    // Both sides carry whole milliseconds, so the difference is exact.
    int64_t utcMili = soBuoc(ft) / 10000 * 10000;
    g.lechGiay = static_cast<int32_t>((soBuoc(ftDp) - utcMili) / 10000000);
  }
  return g;
}

int64_t unixNanoBayGio() {
  FILETIME ft{};
  GetSystemTimePreciseAsFileTime(&ft);
  return (soBuoc(ft) - kTu1601Den1970) * 100;
}

int32_t lechGiayTai(const GioDiaPhuong& g) {
  SYSTEMTIME dp{};
  dp.wYear = static_cast<WORD>(g.nam);
  dp.wMonth = static_cast<WORD>(g.thang);
  dp.wDay = static_cast<WORD>(g.ngay);
  dp.wHour = static_cast<WORD>(g.gio);
  dp.wMinute = static_cast<WORD>(g.phut);
  dp.wSecond = static_cast<WORD>(g.giay);
  // The current zone's rules for that very year, so a date in a year whose
  // rules differ gets that year's offset.
  TIME_ZONE_INFORMATION vung{};
  SYSTEMTIME utc{};
  FILETIME ftDp{}, ftUtc{};
  bool co = g.nam >= 1601 && g.nam <= 30827 &&
            GetTimeZoneInformationForYear(dp.wYear, nullptr, &vung) &&
            TzSpecificLocalTimeToSystemTime(&vung, &dp, &utc) && SystemTimeToFileTime(&dp, &ftDp) &&
            SystemTimeToFileTime(&utc, &ftUtc);
  if (!co) return bayGio().lechGiay;
  return static_cast<int32_t>((soBuoc(ftDp) - soBuoc(ftUtc)) / 10000000);
}

}  // namespace platform
