// A moment in time as it is stored in the configuration file: RFC 3339 local
// date and time together with the UTC offset it was written with, so that a
// loaded value is saved again exactly as it was.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/loi.h"

struct ThoiDiem {
  static constexpr int kNamToiDa = 9999;  // four digits in the file

  int nam = 1, thang = 1, ngay = 1, gio = 0, phut = 0, giay = 0;
  int32_t nano = 0;
  int32_t lechGiay = 0;  // offset from UTC, east positive

  static ThoiDiem tuGio(const platform::GioDiaPhuong& g);

  // "2026-12-15T21:04:05.25+07:00"; "Z" for a zero offset; the fraction
  // with up to nine digits and no trailing zeros, absent when zero. Always a
  // text docRfc3339 reads: a year past 9999 is written as the last instant
  // of 9999, one before 0000 as its first, an offset of a day or more as
  // the largest the text holds (23:59), in the same direction.
  std::string rfc3339() const;
  // Years 0000 to 9999, offsets below 24 hours.
  static KetQua<ThoiDiem> docRfc3339(const std::string& s);

  // Seconds since 1970-01-01 00:00 UTC.
  int64_t unixGiay() const;

  bool operator==(const ThoiDiem& o) const;
};

// The proleptic Gregorian calendar as days since 1970-01-01 (negative
// before it): the day of a date (month 1-12, day 1-31), and the date of a day.
int64_t ngayTuEpoch(int64_t nam, int thang, int ngay);
void ngayThangTuEpoch(int64_t soNgay, int64_t& nam, int& thang, int& ngay);
