// Login sessions and the login check. Sessions live in memory only: a map
// from token to expiry instant on a monotonic clock, guarded by phienMu.
// phienMu is held for one insert, one delete or one lookup with its delete,
// never together with cfg.mu.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "trang/gioi_han_dang_nhap.h"
#include "may_chu/http.h"

namespace web {

inline constexpr char kTenCookiePhien[] = "rededo_sess";
// Eight hours, fixed at login; using a session does not extend it.
inline constexpr int64_t kThoiHanPhienNs = 8LL * 3600 * 1000000000;

// token (48 lowercase hex digits) -> expiry instant, in nanoseconds of
// dongHoPhien. Guarded by phienMu.
extern std::map<std::string, int64_t> phien;
extern std::mutex phienMu;

// The monotonic clock the sessions use, in nanoseconds. Tests replace it.
using DongHoPhien = int64_t (*)();
extern DongHoPhien dongHoPhien;
int64_t dongHoDonDieu();

// Creates a session and adds its Set-Cookie header to w.
void taoPhien(TraLoi& w);
// True when r carries a live session. An expired one is deleted here.
bool daDangNhap(const YeuCau& r);
// Ends the session that r carries, if any; true when one ended. Sends no
// Set-Cookie.
bool xoaPhien(const YeuCau& r);
// Ends every session but the one r carries (after a password change).
void xoaPhienKhac(const YeuCau& r);
// h for logged-in requests; the others get 303 to "/login".
XuLy canDangNhap(XuLy h);

// Failed logins per client address, on dongHoPhien.
GioiHanDangNhap& gioiHanDangNhap();

// The login route: POST checks the credentials, other methods show the form.
// An address with too many failures in a row is refused (429 with the wait)
// before its credentials are looked at. Each outcome is logged with the
// client's address, never with what was typed.
void xuLyLogin(const YeuCau& r, TraLoi& w);
// The logout route: ends the session, 303 to "/login".
void xuLyDangXuat(const YeuCau& r, TraLoi& w);

}  // namespace web
