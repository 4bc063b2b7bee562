// The activity log: one line per administrator action, through the system
// seam's line logger (MoiTruong::ghiNhatKy: the service's nhat_ky.txt, or standard error in the
// foreground), and the same action as an event in the history when there is
// one. Lines name what was done, to which client and by whom; they never hold
// a password, hash, key, cookie or query string.
#pragma once

#include <string>

#include "lich_su/lich_su.h"
#include "platform/loi.h"
#include "platform/moi_truong.h"

namespace web {

// Where an action goes and who did it. Built per request
// (UngDungWeb::nhatKy) or by the program's own work (the sweeps), whose
// account and address stay empty.
struct NhatKyViec {
  platform::MoiTruong& mt;            // takes the line; its wall clock dates the event
  lich_su::LichSu* lichSu = nullptr;  // also stores the event when set; not owned
  std::string taiKhoan;               // the account that acted
  std::string diaChi;                 // the browser's address
};

// `viec` followed by the client's name in double quotes, "id=" its id and,
// when not empty, chiTiet (an error, a new value), then "tai_khoan=" and
// "tu=" when an account acted. Line breaks and other control characters
// become blanks, so a stored name cannot forge lines of its own; a very long
// id is cut. Inside double quotes a quote or backslash is escaped by a
// backslash; an account's name is put in them only when it holds a blank, a
// quote or a backslash, or is empty, so that it cannot read as further
// fields. The history's event holds the names themselves. A `viec` that ends
// in "loi:" is stored as a failed action.
void ghiViecMayKhach(const NhatKyViec& nk, const std::string& viec, const std::string& ten,
                     const std::string& id, const std::string& chiTiet = "");

// `viec` followed by the name of the account acted on, as "tai_khoan=" has
// it, and chiTiet when not empty; the event's result is the name and
// chiTiet.
void ghiViecTaiKhoan(const NhatKyViec& nk, const std::string& viec, const std::string& ten,
                     const std::string& chiTiet = "");

// `viec` followed by the error's text on the same line; a failed action.
void ghiViecLoi(const NhatKyViec& nk, const std::string& viec, const Loi& loi);

// `viec` followed by one text on the same line.
void ghiViec(const NhatKyViec& nk, const std::string& viec, const std::string& chiTiet);

}  // namespace web
