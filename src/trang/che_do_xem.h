// The dashboard's view: search text, filter, sort and page, read from the
// query of "/" (q, loc, sap, trang) and carried by every action's form so
// that the action returns to the same view. A value that is unknown or
// malformed is its default; nothing in the query can fail the page.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "may_chu/http.h"

namespace web {

struct CheDoXem {
  enum class Loc { TatCa, TrucTuyen, DaKhoa, HetHan };
  enum class Sap { Ten, DiaChi, KetNoi, LuuLuong };

  std::string q;  // as typed, trimmed; "" for no search
  Loc loc = Loc::TatCa;
  Sap sap = Sap::Ten;
  int64_t trang = 1;  // from 1; a page past the last shows the last

  bool operator==(const CheDoXem& o) const {
    return q == o.q && loc == o.loc && sap == o.sap && trang == o.trang;
  }
};

// The longest search text kept, in characters; the rest is cut off.
inline constexpr size_t kDoDaiTimToiDa = 200;

// The view from the four values as they arrive (already URL-decoded).
CheDoXem docCheDoXem(const std::string& q, const std::string& loc, const std::string& sap,
                     const std::string& trang);
// From the query of "/", or from an action's form (its hidden fields).
CheDoXem cheDoTuTruyVan(const YeuCau& r);
CheDoXem cheDoTuForm(const YeuCau& r);

// The names and values that differ from the defaults, in the order q, loc,
// sap, trang: the hidden fields of a form.
std::vector<std::pair<std::string, std::string>> thamSoKhacMacDinh(const CheDoXem& v);
// The same as a URL query without "?", "" for the default view.
std::string truyVanCheDo(const CheDoXem& v);
// "/" for the default view, else "/?" and its query.
std::string duongDanBang(const CheDoXem& v);

}  // namespace web
