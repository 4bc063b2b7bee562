// Where a changing request comes from. Every route accepts every method and
// reads form values from the query too, so without this test a link or a form
// on any other web page the administrator opens (another site, or another port
// of the same machine, which SameSite cookies count as the same site) could add,
// lock or delete clients or change the settings.
#pragma once

#include "may_chu/http.h"

namespace web {

// True when the request's Origin header (or, without one, its Referer) names
// this site, "http://" followed by the Host header, or when it carries neither
// (a script or an old client, which no web page can make a browser be).
bool tuTrangNay(const YeuCau& r);

// tuTrangNay, and, when the browser tells where the request comes from
// (Sec-Fetch-Site), from this very origin or typed by the user. A link on
// another page followed without a Referer passes tuTrangNay, not this.
bool tuTrangNayChac(const YeuCau& r);

// True when r may change something: method exactly "POST" and tuTrangNay.
bool laThayDoiHopLe(const YeuCau& r);

}  // namespace web
