// What every answer of the site goes through, before and after the router.
// Before: the Host header must name this server, so that a page of another
// site whose name was pointed at this machine (DNS rebinding) cannot talk to
// it as if it were its own. After: headers that keep other sites from framing
// the pages and browsers from reading an answer as another type. Beside them,
// the header a handler adds to keep its answer out of every cache.
#pragma once

#include <string>

#include "may_chu/http.h"

namespace web {

// The pages use inline styles, the delete dialog's inline handler and, from
// this origin only, scripts, images (data: too) and form posts.
inline constexpr char kChinhSachNoiDung[] =
    "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; object-src 'none'; base-uri 'none'; form-action 'self'; "
    "frame-ancestors 'none'";

// True when r's single Host header names the port the connection reached
// (r.congMay; no port means 80) and, as host, "localhost", the host of the
// listen address tenMayNghe, or an IP literal equal to the address of this
// machine that the connection reached (r.diaChiMay).
bool hostHopLe(const YeuCau& r, const std::string& tenMayNghe);

// Adds X-Frame-Options, Content-Security-Policy, X-Content-Type-Options and
// Referrer-Policy. A policy the handler set stays beside this one (a browser
// enforces both).
void themTieuDeBaoVe(TraLoi& w);

// Cache-Control: no-store, for an answer that holds a secret (a private key,
// a TOTP secret, recovery codes) or the server's settings: neither the
// browser nor a proxy keeps a copy once it is shown.
void datKhongCache(TraLoi& w);

// h behind the Host check (421 otherwise) with the headers on every answer.
// diaChiNghe: the listen address as configured ("127.0.0.1:8777").
XuLy baoVe(const std::string& diaChiNghe, XuLy h);

}  // namespace web
