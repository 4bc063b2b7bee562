// The administrator accounts of the record: the primary administrator (the
// admin_* fields, always kVaiTroQuanTri, never removed) and the further
// accounts of DsTaiKhoan, seen alike through TaiKhoan values. User names are
// compared byte for byte, case included.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/cau_hinh.h"
#include "platform/loi.h"

inline constexpr char kVaiTroQuanTri[] = "quan_tri";  // may do everything
inline constexpr char kVaiTroChiXem[] = "chi_xem";    // may look, never change
// Characters of a user name, at most.
inline constexpr size_t kDoDaiTenToiDa = 64;

bool laVaiTro(const std::string& vaiTro);
// A user name as a record may hold it: 1-64 characters, none of them a
// control character; nullptr when right, else "ten_rong", "ten_dai" or
// "ten_ky_tu".
const char* saiTenTaiKhoan(const std::string& ten);
// The name of an account to be made: as above, and also no bidirectional
// control ("ten_ky_tu"), valid UTF-8 ("ten_utf8"; the file would hold
// another name than the one typed at login) and no blank or invisible
// character at either end ("ten_dau_cuoi"; it would look like another
// name, or like none). Every path that makes an account checks its name
// here.
const char* saiTenTaiKhoanMoi(const std::string& ten);

// Characters of a new password, at least.
inline constexpr size_t kMatKhauToiThieu = 8;
// A new password: at least 8 characters, not blanks only; nullptr when
// right, else "mat_khau_ngan" or "mat_khau_trang".
const char* saiMatKhauMoi(const std::string& matKhau);

// The account named ten, the primary administrator's as a TaiKhoan with the
// role kVaiTroQuanTri; nullopt when there is none.
std::optional<TaiKhoan> timTaiKhoan(const CauHinh& ch, const std::string& ten);
bool laTaiKhoanChinh(const CauHinh& ch, const std::string& ten);
// Every account, the primary administrator first.
std::vector<TaiKhoan> moiTaiKhoan(const CauHinh& ch);

// Writes tk back where its name is kept (the primary's fields or its list
// entry); false when no account has that name. The primary keeps its role.
bool ganTaiKhoan(CauHinh& ch, const TaiKhoan& tk);

// The first account of the list that would do harm: a name as above, taken
// twice or the primary's, a role that is neither, an empty hash or salt.
Loi kiemTraTaiKhoan(const CauHinh& ch);
