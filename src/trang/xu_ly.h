// The page and action handlers behind the protected routes, and the page set.
#pragma once

#include <cstdint>
#include <kainjow/mustache.hpp>
#include <string>

#include "platform/loi.h"
#include "may_chu/http.h"
#include "wg/trang_thai.h"

namespace web {

// --- page set ---
using DuLieuTrang = kainjow::mustache::data;
// Parses the five pages compiled into the program. Called once, before the
// server listens; afterwards only read.
Loi napMau();
// Renders the named page ("login.html", ...) into w: 200, text/html.
void hienTrang(TraLoi& w, const std::string& ten, const DuLieuTrang& duLieu);

// --- handlers ---
void xuLyBang(const YeuCau& r, TraLoi& w);  // "/"
// The dashboard's own work after its one status command: rows, totals and
// the page. Takes cfg.mu for its copies only.
void veBang(const YeuCau& r, const TrangThaiWG& tt, TraLoi& w);
void xuLyThem(const YeuCau& r, TraLoi& w);              // "/them"
void xuLyBatTat(const YeuCau& r, TraLoi& w, bool bat);  // "/bat", "/tat"
void xuLyXoa(const YeuCau& r, TraLoi& w);               // "/xoa"
void xuLyHetHan(const YeuCau& r, TraLoi& w);            // "/hethan"
void xuLyTaiFile(const YeuCau& r, TraLoi& w);           // "/taifile"
void xuLyXem(const YeuCau& r, TraLoi& w);               // "/xem"
void xuLyApDung(const YeuCau& r, TraLoi& w);            // "/apdung"
void xuLyThietLap(const YeuCau& r, TraLoi& w);          // "/thietlap"
void xuLyJs(const YeuCau& r, TraLoi& w);                // "/js/": the page scripts

// Relative time of an interval in nanoseconds: "%d giay truoc", ...
std::string docKhoangCach(int64_t d);

}  // namespace web
