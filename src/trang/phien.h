// Login sessions and the login check. Sessions live in memory only: a map
// from token to expiry instant on a monotonic clock, owned by the web
// application (trang/ung_dung_web.h). Its lock is held for one insert, one
// delete or one lookup with its delete, never together with the registry's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "may_chu/http.h"
#include "platform/moi_truong.h"

namespace web {

class UngDungWeb;

inline constexpr char kTenCookiePhien[] = "rededo_sess";
// Eight hours, fixed at login; using a session does not extend it.
inline constexpr int64_t kThoiHanPhienNs = 8LL * 3600 * 1000000000;

class BoPhien {
 public:
  // Expiry instants are on mt's monotonic clock; mt outlives the sessions.
  explicit BoPhien(platform::MoiTruong& mt) : mt_(mt) {}

  // Creates a session and adds its Set-Cookie header to w.
  void taoPhien(TraLoi& w);
  // True when r carries a live session. An expired one is deleted here.
  bool daDangNhap(const YeuCau& r);
  // Ends the session that r carries, if any; true when one ended. Sends no
  // Set-Cookie.
  bool xoaPhien(const YeuCau& r);
  // Ends every session but the one r carries (after a password change).
  void xoaPhienKhac(const YeuCau& r);
  // Ends every session (after the password was reset from the console).
  void xoaHet();
  // Sessions held, expired ones not yet deleted included.
  size_t soPhien();

 private:
  platform::MoiTruong& mt_;
  std::mutex mu_;
  // token (48 lowercase hex digits) -> expiry instant on mt_.donDieuNano(). Guarded by mu_.
  std::map<std::string, int64_t> phien_;
};

// h for requests that carry a live session of phien; the others get 303 to
// "/login".
XuLy canDangNhap(BoPhien& phien, XuLy h);

// The login route is CuaDangNhap (trang/cua_dang_nhap.h).
// The logout route: ends the session, 303 to "/login". Refused (403) when
// another site's page sends it (tuTrangNayChac).
void xuLyDangXuat(UngDungWeb& ud, const YeuCau& r, TraLoi& w);

}  // namespace web
