// The dashboard's view as page data: the search form, the hidden fields that
// bring every action back to the view, which rows the page shows and the
// links to the other pages.
#pragma once

#include <cstdint>
#include <string>

#include "trang/che_do_xem.h"
#include "trang/loc_bang.h"
#include "trang/xu_ly.h"

namespace web {

// A count as the pages write it, thousands grouped with ".": "10.000".
std::string docSoNghin(int64_t so);

// XemAn (a list of TenAn/GiaTriAn, the view's values that differ from the
// defaults, for hidden fields) and TruyVanXem (the same as a query, without
// "?"; empty for the default view).
void ganXemAn(DuLieuTrang& d, const CheDoXem& xem);

// Everything the dashboard needs of its view; xem.trang is the page shown
// (already clamped), t its rows, n the size of the selection. Sets XemAn and
// TruyVanXem too, and:
//  Q, LocChon and SapChon (the form's options: GiaTri, Nhan, Chon),
//  CoLoc (a search or a filter is on), HienThi ("Hiển thị 254–506 / 10.000
//  máy khách", or the text for an empty selection; empty when one page shows
//  every client), CoNutTrang and NutTrang (links of the page list: Nhan, Href, HienTai,
//  Cach for a gap).
void ganCheDoXem(DuLieuTrang& d, const CheDoXem& xem, const TrangBang& t, int64_t n);

}  // namespace web
