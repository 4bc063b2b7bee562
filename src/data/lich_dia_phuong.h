// The server's local calendar for instants given in Unix seconds: the local
// date and time of an instant, and the bounds of local days and months
// (local midnight, so a month of a zone east of UTC starts on the previous
// UTC day). Offsets come from a LechMuiGio (data/het_han.h), so daylight
// saving time is counted on the date it is in force.
#pragma once

#include <cstdint>
#include <string>

#include "data/het_han.h"
#include "data/thoi_diem.h"

// The local date and time of the instant, with the offset in force then.
ThoiDiem gioDiaPhuong(int64_t unixGiay, const LechMuiGio& lech);

// The instant of local midnight that starts the day nam-thang-ngay. A day
// number past the month's end rolls into the next month (day 0 is the last
// of the previous one), so callers may step days by adding to ngay.
int64_t dauNgayDiaPhuong(int64_t nam, int thang, int ngay, const LechMuiGio& lech);

// One local calendar month: [dau, sau) in Unix seconds.
struct ThangDiaPhuong {
  int64_t nam = 1970;
  int thang = 1;
  int64_t dau = 0;  // local midnight of its first day
  int64_t sau = 0;  // local midnight of the next month's first day
  // "2026-12": the month's name as the record stores it.
  std::string ten() const;
};

// The month that holds the instant.
ThangDiaPhuong thangChua(int64_t unixGiay, const LechMuiGio& lech);
// The month before m.
ThangDiaPhuong thangTruoc(const ThangDiaPhuong& m, const LechMuiGio& lech);

// The month that holds the instant given in Unix nanoseconds.
ThangDiaPhuong thangChuaNano(int64_t unixNano, const LechMuiGio& lech);
// The month that holds the instant mt's wall clock reads now, in mt's zone.
ThangDiaPhuong thangNay(platform::MoiTruong& mt);
