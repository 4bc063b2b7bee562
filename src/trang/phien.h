// Login sessions and the login check. Sessions live in memory only: a map
// from token to the account logged in, the browser's address, the login's
// moment and the last use, owned by the web application
// (trang/ung_dung_web.h). A session ends 8 hours after its login, or once
// unused for 60 minutes, both on a monotonic clock. Its lock is held for
// one insert, one delete or one lookup with its delete, never together with
// the registry's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "may_chu/http.h"
#include "platform/moi_truong.h"

namespace web {

class UngDungWeb;

inline constexpr char kTenCookiePhien[] = "rededo_sess";
// Eight hours, fixed at login; using a session does not extend it.
inline constexpr int64_t kThoiHanPhienNs = 8LL * 3600 * 1000000000;
// A session unused this long ends, however young.
inline constexpr int64_t kThoiGianNghiNs = 60LL * 60 * 1000000000;

// A live session as the account page lists it. The token never leaves
// BoPhien: the page names a session by id, a digest of its token.
struct ThongTinPhien {
  std::string id;            // 16 lowercase hex digits
  std::string taiKhoan;      // the account logged in
  std::string diaChi;        // the browser's address at login
  int64_t batDauUnixNs = 0;  // the login, on the wall clock
  int64_t nghiNs = 0;        // time since the last use
};

class BoPhien {
 public:
  // Instants are on mt's monotonic clock (the login's moment also on its
  // wall clock, to be shown); mt outlives the sessions.
  explicit BoPhien(platform::MoiTruong& mt) : mt_(mt) {}

  // Creates a session of taiKhoan from diaChi and adds its Set-Cookie
  // header to w.
  void taoPhien(TraLoi& w, const std::string& taiKhoan = "", const std::string& diaChi = "");
  // The account of the live session r carries; nullopt without one. An
  // ended one is deleted here. hoatDong: the request counts as a use (a page's
  // own background refresh does not).
  std::optional<std::string> taiKhoanCua(const YeuCau& r, bool hoatDong = true);
  bool daDangNhap(const YeuCau& r) { return taiKhoanCua(r).has_value(); }
  // The id of the session r carries, live or not; "" without a cookie.
  static std::string idCua(const YeuCau& r);
  // Ends the session that r carries, if any; true when one ended. Sends no
  // Set-Cookie.
  bool xoaPhien(const YeuCau& r);
  // Ends every session of r's account but the one r carries.
  void xoaPhienKhac(const YeuCau& r);
  // Ends the session of that id when it is taiKhoan's (any account's when
  // taiKhoan is nullopt); the account it was of, nullopt when none ended.
  std::optional<std::string> xoaTheoId(const std::string& id,
                                       const std::optional<std::string>& taiKhoan);
  // Ends every session of taiKhoan; how many ended.
  size_t xoaCuaTaiKhoan(const std::string& taiKhoan);
  // Ends every session.
  void xoaHet();
  // The live sessions, of taiKhoan alone unless it is nullopt, by login.
  std::vector<ThongTinPhien> danhSach(const std::optional<std::string>& taiKhoan);
  // Sessions held, ended ones not yet deleted included.
  size_t soPhien();
  // Takes a session under a token chosen by the caller, as if just logged
  // in: for fixtures that send requests with a fixed cookie.
  void nhanPhien(const std::string& token, const std::string& taiKhoan,
                 const std::string& diaChi = "");

 private:
  struct Muc {
    std::string id, taiKhoan, diaChi;
    int64_t batDauUnixNs = 0;
    int64_t hetHan = 0;   // login + 8 hours, monotonic
    int64_t lanCuoi = 0;  // last use, monotonic
  };
  bool conSongKhongKhoa(const Muc& m, int64_t bayGio) const {
    return bayGio <= m.hetHan && bayGio - m.lanCuoi <= kThoiGianNghiNs;
  }

  platform::MoiTruong& mt_;
  std::mutex mu_;
  // token (48 lowercase hex digits) -> its session. Guarded by mu_.
  std::map<std::string, Muc> phien_;
};

// h for requests that carry a live session of phien; the others get 303 to
// "/login".
XuLy canDangNhap(BoPhien& phien, XuLy h);

// The login route is CuaDangNhap (trang/cua_dang_nhap.h).
// The logout route: ends the session, 303 to "/login". Refused (403) when
// another site's page sends it (tuTrangNayChac).
void xuLyDangXuat(UngDungWeb& ud, const YeuCau& r, TraLoi& w);

}  // namespace web
