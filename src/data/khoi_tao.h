// First-run set-up: a new record with its defaults, a server key pair and a
// random administrator password, left in a note and shown once on the console.
#pragma once

#include <string>

#include "platform/loi.h"

class SoDangKy;

// The note holding the initial password, in the data folder. It stays until
// that password is changed (or reset): while it exists the pages ask for the
// change.
inline constexpr char kTenFileMatKhauBanDau[] = "mat-khau-ban-dau.txt";

// Only SoDangKy::napCauHinh calls it, when rededo.json does not exist. With no
// error, the owner's record is the new one and the file holds it. When the
// note cannot be written the error is "ghi file mat khau loi: ..." and no
// record is kept.
Loi khoiTaoLanDau(SoDangKy& so);

// The texts it writes, for the initial password mk.
std::string ghiChuMatKhau(const std::string& mk);  // CRLF line ends
std::string bangKhoiTao(const std::string& mk);    // LF line ends
