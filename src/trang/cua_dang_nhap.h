// The login route and what stands before the password check:
// - a login posted by another site's page is refused (403), neither counted
//   nor checked, so a page the administrator opens cannot lock them out;
// - a login carrying a device cookie valid for the user name it tries counts
//   against that device alone (cookie_thiet_bi.h);
// - any other counts against its address (every loopback address is one) and
//   against the user name, so neither rotating addresses nor naming the
//   account from many of them gets more tries (gioi_han_dang_nhap.h);
// - the password is checked against the account of that user name (the
//   primary administrator or a further one); an account with TOTP on also
//   needs a current unused code or a recovery code in the field `ma`, and a
//   wrong one fails and counts exactly as a wrong password;
// - a right login clears the address, the user name and the device, and gives
//   the browser its device cookie.
// Each outcome is logged with the client's address, never with what was
// typed; refusals at most once per address every ten seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "may_chu/http.h"
#include "trang/cookie_thiet_bi.h"
#include "trang/nhat_ky_tu_choi.h"

namespace web {

class UngDungWeb;

// The limiter keys of one attempt: the device's alone when thietBi is a
// valid device id for this user name, else the address's and the name's.
std::vector<std::string> khoaLuotThu(const std::string& diaChiKhach, const std::string& user,
                                     const std::optional<std::string>& thietBi);

// The web application (trang/ung_dung_web.h) owns one; the limiter, the
// sessions, the credentials and the page are the application's.
class CuaDangNhap {
 public:
  // Refusal lines go to mt's log, paced by its monotonic clock; mt outlives
  // the gate.
  CuaDangNhap(CookieThietBi cookie, platform::MoiTruong& mt);

  // "/login": POST checks the credentials, other methods show the form.
  void xuLy(UngDungWeb& ud, const YeuCau& r, TraLoi& w);

 private:
  // Logs a refusal unless this address had a refusal line in the last ten
  // seconds.
  void ghiTuChoi(const YeuCau& r, const std::string& lyDo);

  platform::MoiTruong& mt_;
  CookieThietBi cookie_;
  NhatKyTuChoi nhatKyTuChoi_;
};

}  // namespace web
