// Monthly quotas: the quota as the forms send it and the file holds it, and
// the registry's side of enforcing it (locking a client over its quota, and
// unlocking it when its month is over). How much a client used comes from
// the history; the registry only gets the figures.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/cau_hinh.h"
#include "data/so_dang_ky.h"
#include "platform/loi.h"

// The largest quota a client may have, in GiB (about a pebibyte).
inline constexpr double kHanMucGbToiDa = 1000000;

// An empty Loi when gb is a quota the record may hold: positive, finite, at
// most kHanMucGbToiDa.
Loi kiemTraHanMucGb(double gb);

// The quota field of a form: blank is no quota; otherwise digits with at
// most one decimal point or comma ("50", "0.5", "1,5"), checked by
// kiemTraHanMucGb. The errors name the field.
KetQua<std::optional<double>> docHanMucGb(const std::string& giaTri);

// The quota in bytes (GiB of 2^30 bytes), rounded to the nearest byte.
int64_t byteHanMuc(double gb);

// The quota as the pages show it: "50", "0,5" (decimal comma).
std::string hienThiHanMuc(double gb);

// True when m has a quota and dungThang (its bytes of this month) reached it.
bool daVuotHanMuc(const MayKhach& m, int64_t dungThang);

// Sets, or with nullopt clears, a client's quota and saves; its lock is left
// as it is. Returns a copy of the client as saved; an unknown id changes
// nothing.
KetQua<MayKhach> datHanMuc(SoDangKy& so, const std::string& id, const std::optional<double>& gb);

// What one pass of the quota sweep changed.
struct DoiHanMuc {
  std::vector<MayKhach> daKhoa;  // locked now, over their quota
  std::vector<MayKhach> daMo;    // unlocked: their quota's month is over
};

// True when a pass at thangNay may change anything: a client carries an
// earlier month's quota mark, or an enabled client has a quota. When false,
// the month's bytes need not even be read.
bool coViecHanMuc(const SoDangKy& so, const std::string& thangNay);

// One pass at the local month thangNay (ThangDiaPhuong::ten) and instant
// bayGioNano, saved once when anything changed:
//  - a client locked by its quota in an earlier month, and locked by nothing
//    else (its mark is cleared by a lock or unlock by hand), loses the mark
//    and is enabled again unless its expiry date has passed;
//  - an enabled client with a quota whose bytes in dungThang (by id) reach
//    it is locked and marked with thangNay.
// Nothing changed: nothing saved. A failed save returns its error and leaves
// the record as the file.
KetQua<DoiHanMuc> apHanMuc(SoDangKy& so, const std::map<std::string, int64_t>& dungThang,
                           const std::string& thangNay, int64_t bayGioNano);
