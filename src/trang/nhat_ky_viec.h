// The activity log: one line per administrator action, through the system
// seam's line logger (MoiTruong::ghiNhatKy: the service's nhat_ky.txt, or standard error in the
// foreground). Lines name what was done and to which client; they never hold
// a password, hash, key, cookie or query string.
#pragma once

#include <string>

#include "platform/loi.h"
#include "platform/moi_truong.h"

namespace web {

// `viec` followed by the client's name in double quotes, "id=" its id and,
// when not empty, chiTiet (an error, a new value). Line breaks and other
// control characters become blanks, so a stored name cannot forge lines of
// its own; a very long id is cut.
void ghiViecMayKhach(platform::MoiTruong& mt, const std::string& viec, const std::string& ten,
                     const std::string& id, const std::string& chiTiet = "");

// `viec` followed by the error's text on the same line.
void ghiViecLoi(platform::MoiTruong& mt, const std::string& viec, const Loi& loi);

// `viec` followed by one text on the same line.
void ghiViec(platform::MoiTruong& mt, const std::string& viec, const std::string& chiTiet);

}  // namespace web
