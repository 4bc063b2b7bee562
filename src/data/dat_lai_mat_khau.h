// The way back in after a lost password: the console command
// dat-lai-mat-khau gives the administrator account a new random password.
// A running service takes it over from the file (SoDangKy::dongBoTaiKhoan)
// and ends its sessions there.
#pragma once

#include <string>

#include "platform/loi.h"

class SoDangKy;

struct MatKhauMoi {
  std::string taiKhoan;  // AdminUser
  std::string matKhau;   // shown once, never stored
  bool tatTotp = false;  // the account's second factor was on and is now off
};

// Sets a new random password (10 characters, a new salt) for the
// administrator account, made on the file as it is under the save lock
// (SoDangKy::thayDoiTheoFile, so no change the running service saved is
// lost), and deletes
// the initial password's note, which no longer works. The account's second
// factor is turned off too: whoever needs this way back in has often lost
// the authenticator with the password.
KetQua<MatKhauMoi> datLaiMatKhau(SoDangKy& so);

// The console text that shows it, in the form of the first-run banner (LF line
// ends).
std::string bangDatLai(const MatKhauMoi& moi);
