// Client expiry dates: when a date has passed, locking the clients past
// theirs, and the date as the forms send it and the pages show it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/cau_hinh.h"
#include "data/so_dang_ky.h"
#include "platform/loi.h"

// True when t lies at or before the instant bayGioNano (Unix nanoseconds).
// Exact to the nanosecond for every year a date can hold.
bool daQua(const ThoiDiem& t, int64_t bayGioNano);

// True when m has an expiry date and it has passed at bayGioNano.
bool daHetHan(const MayKhach& m, int64_t bayGioNano);

// Locks every enabled client whose date has passed and saves once, as one
// change of the owner. Returns copies of the clients it locked, in the list's
// order; none locked: nothing is saved. When the save fails the error is
// returned and the record stays as the file.
KetQua<std::vector<MayKhach>> tatMayHetHan(SoDangKy& so, int64_t bayGioNano);

// Sets, or with nullopt clears, a client's expiry date and saves. Returns a
// copy of the client as saved. An unknown id changes nothing; a failed save
// keeps the old date.
KetQua<MayKhach> datHetHan(SoDangKy& so, const std::string& id,
                           const std::optional<ThoiDiem>& hetHan);

// The UTC offset (seconds, east positive) in force at a local date and time;
// the fields of the ThoiDiem it gets other than the date and time mean nothing.
using LechMuiGio = std::function<int32_t(const ThoiDiem& diaPhuong)>;

// The zone of the machine mt stands for (MoiTruong::lechGiayTai); mt
// outlives the result.
LechMuiGio lechMuiGioMay(platform::MoiTruong& mt);

// The date of a form field: blank is no date; otherwise "YYYY-MM-DDTHH:MM",
// with ":SS" (and a fraction), a blank for the "T", or only "YYYY-MM-DD"
// (the start of that day), read as local time at the offset lechTai gives
// for that very date and time (so a date past a change to or from daylight
// saving time gets the offset it will have then); an RFC 3339 time with its
// own offset is taken as it is. A year past 9999 is refused with its own
// error: the file cannot hold it.
KetQua<std::optional<ThoiDiem>> docNgayHetHan(const std::string& giaTri, const LechMuiGio& lechTai);

// "31/12/2026 23:59" (seconds only when not zero), in the date's own offset.
std::string hienThiNgay(const ThoiDiem& t);

// The value of a datetime-local input: "2026-12-31T23:59" (":SS" when not zero).
std::string giaTriONgay(const ThoiDiem& t);
