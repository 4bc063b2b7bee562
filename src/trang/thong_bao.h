// The notices a page shows after an action.
//
// A client action's notice (add, lock, unlock, delete, expiry, name) travels
// in a short-lived cookie set on the action's redirect to "/": HttpOnly,
// SameSite=Strict, signed for the browser's session. The dashboard that the
// browser loads next shows it once and clears it, so a reload does not show
// it again, and no other site or link can make the page show a text of its
// choosing.
//
// The apply button's result ("/?tb=...") and the settings page's notices
// travel in the redirect's query instead, with a signature made for the
// session too.
#pragma once

#include <optional>
#include <string>

#include "may_chu/http.h"

namespace web {

inline constexpr char kTenCookieThongBao[] = "rededo_tb";
// Long enough for the redirect's next request, short enough not to outlive it.
inline constexpr int kTuoiCookieThongBao = 60;
// Longer texts are cut, so that the cookie or the redirect's address stays
// well under a browser's limit and the server's own for one header.
inline constexpr size_t kDoDaiThongBaoToiDa = 900;

enum class LoaiThongBao { ThanhCong, CanhBao, Loi };

struct ThongBaoViec {
  LoaiThongBao loai = LoaiThongBao::ThanhCong;
  std::string chu;
  std::string id;  // the client acted on, whose row the dashboard marks; may be empty
};

// Adds the notice's Set-Cookie to w, signed for the session r carries.
void datThongBao(const YeuCau& r, TraLoi& w, const ThongBaoViec& tb);
// The notice r carries, when it was signed for r's session. Whenever r
// carries the cookie at all, w gets the Set-Cookie that clears it.
std::optional<ThongBaoViec> layThongBao(const YeuCau& r, TraLoi& w);

// "/?tb=<notice>&ky=<signature>", signed for the session r carries; the
// notice cut to kDoDaiThongBaoToiDa bytes.
std::string duongDanThongBao(const YeuCau& r, const std::string& thongBao);
// The notice of a dashboard request; "" when there is none, or when its
// signature was not made for the session r carries.
std::string docThongBao(const YeuCau& r);

// The same for another page and query name: "<ten>=<notice>&ky_<ten>=<signature>"
// (without a leading "&"), and its reading.
std::string thamSoThongBao(const YeuCau& r, const std::string& ten, const std::string& thongBao);
std::string docThongBao(const YeuCau& r, const std::string& ten);

}  // namespace web
