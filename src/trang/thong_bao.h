// The dashboard's notice after an action ("/?tb=..."). It travels in the
// redirect's query with a signature made for the browser's session, so the
// dashboard shows only the notices this program issued to that session: a
// link on another page cannot make it show a text of its choosing.
#pragma once

#include <string>

#include "may_chu/http.h"

namespace web {

// "/?tb=<notice>&ky=<signature>", signed for the session r carries.
std::string duongDanThongBao(const YeuCau& r, const std::string& thongBao);
// The notice of a dashboard request; "" when there is none, or when its
// signature was not made for the session r carries.
std::string docThongBao(const YeuCau& r);

// The same for another page and query name: "<ten>=<notice>&ky_<ten>=<signature>"
// (without a leading "&"), and its reading.
std::string thamSoThongBao(const YeuCau& r, const std::string& ten, const std::string& thongBao);
std::string docThongBao(const YeuCau& r, const std::string& ten);

}  // namespace web
