// The device cookie. After a right login the browser gets a long-lived cookie
// naming a device of its own and signed, for the account, with a key kept in
// the data folder. A login that carries one valid for the user name it tries
// is limited per device (cua_dang_nhap.h): failures sent from anywhere else,
// a web page's included, never delay the administrator's own browser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "may_chu/http.h"
#include "platform/loi.h"
#include "platform/moi_truong.h"

namespace web {

class CookieThietBi {
 public:
  static constexpr char kTen[] = "rededo_thietbi";
  static constexpr int64_t kTuoiGiay = 365LL * 24 * 3600;
  static constexpr size_t kDoDaiKhoa = 32;
  static constexpr char kTenFileKhoa[] = "khoa-thiet-bi.bin";

  // The key in the file; a missing file, or one that holds no key, is given
  // kDoDaiKhoa fresh random bytes, written as the other secret files are
  // (0600, whole through a .tmp file and a rename).
  static KetQua<std::string> napKhoa(platform::MoiTruong& mt, const std::string& duongDan);

  explicit CookieThietBi(std::string khoa);

  // A new device's cookie value for the user: "<device id>.<signature>".
  std::string taoGiaTri(const std::string& user) const;
  // The device id of the cookie r carries, when its signature holds for this
  // user name; nullopt otherwise (none, forged, or another account's).
  std::optional<std::string> thietBi(const YeuCau& r, const std::string& user) const;
  // The cookie's value for a device id, for the user.
  std::string giaTri(const std::string& thietBi, const std::string& user) const;
  // The Set-Cookie header's value: HttpOnly, SameSite=Strict, a year long.
  static std::string setCookie(const std::string& giaTri);

 private:
  std::string chuKy(const std::string& thietBi, const std::string& user) const;

  std::string khoa_;
};

}  // namespace web
