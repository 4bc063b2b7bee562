// A moment in time as it is stored in the configuration file: RFC 3339 local
// date and time together with the UTC offset it was written with, so that a
// loaded value is saved again exactly as it was.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/loi.h"

struct ThoiDiem {
  int nam = 1, thang = 1, ngay = 1, gio = 0, phut = 0, giay = 0;
  int32_t nano = 0;
  int32_t lechGiay = 0;  // offset from UTC, east positive

  static ThoiDiem tuGio(const platform::GioDiaPhuong& g);
  static ThoiDiem bayGio();

  // "2026-12-15T21:04:05.25+07:00"; "Z" for a zero offset; the fraction
  // with up to nine digits and no trailing zeros, absent when zero.
  std::string rfc3339() const;
  static KetQua<ThoiDiem> docRfc3339(const std::string& s);

  // Seconds since 1970-01-01 00:00 UTC.
  int64_t unixGiay() const;

  bool operator==(const ThoiDiem& o) const;
};
