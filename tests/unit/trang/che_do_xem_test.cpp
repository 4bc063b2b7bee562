// The dashboard's view from its query: good values kept, anything else the
// default, and the way back to it.
#include "trang/che_do_xem.h"

#include <gtest/gtest.h>

namespace {

using web::CheDoXem;
using Loc = CheDoXem::Loc;
using Sap = CheDoXem::Sap;

TEST(CheDoXem, ReadsGoodValuesAndFallsBackToDefaultsOnAnythingElse) {
  struct Ca {
    // The first four are the raw query values in the order docCheDoXem takes them; those starting
    // with r are the expected results.
    const char *q, *loc, *sap, *trang;
    std::string rQ;
    Loc rLoc;
    Sap rSap;
    int64_t rTrang;
  };
  // Blanks are trimmed from the search but make the other words unknown. A page above 1000000000
  // gives page 1, not the limit. CR, LF and tab each become one blank, so "a\r\nb\tc" has two
  // blanks after the a. The byte FF becomes U+FFFD, and its literal is split so that the a is not
  // read as a hex digit. Quotes and angle brackets stay as typed.
  const Ca cac[] = {
      {"", "", "", "", "", Loc::TatCa, Sap::Ten, 1},
      {"công ty", "truc_tuyen", "dia_chi", "3", "công ty", Loc::TrucTuyen, Sap::DiaChi, 3},
      {"  a  ", "da_khoa", "ket_noi", "1", "a", Loc::DaKhoa, Sap::KetNoi, 1},
      {"x", "het_han", "luu_luong", "40", "x", Loc::HetHan, Sap::LuuLuong, 40},
      {"", "tat_ca", "ten", "1000000000", "", Loc::TatCa, Sap::Ten, 1000000000},
      // Unknown words, other cases, blanks around them.
      {"", "TRUC_TUYEN", "Ten", "", "", Loc::TatCa, Sap::Ten, 1},
      {"", " da_khoa", "dia_chi ", "", "", Loc::TatCa, Sap::Ten, 1},
      {"", "online", "name", "", "", Loc::TatCa, Sap::Ten, 1},
      // Page numbers that are not a plain positive number.
      {"", "", "", "0", "", Loc::TatCa, Sap::Ten, 1},
      {"", "", "", "-2", "", Loc::TatCa, Sap::Ten, 1},
      {"", "", "", "+2", "", Loc::TatCa, Sap::Ten, 1},
      {"", "", "", " 2", "", Loc::TatCa, Sap::Ten, 1},
      {"", "", "", "2x", "", Loc::TatCa, Sap::Ten, 1},
      {"", "", "", "1.5", "", Loc::TatCa, Sap::Ten, 1},
      {"", "", "", "1000000001", "", Loc::TatCa, Sap::Ten, 1},
      {"", "", "", "99999999999999999999999", "", Loc::TatCa, Sap::Ten, 1},
      // A search on one line, as valid text.
      {"a\r\nb\tc", "", "", "", "a  b c", Loc::TatCa, Sap::Ten, 1},
      {"\xFF"
       "a",
       "", "", "",
       "\xEF\xBF\xBD"
       "a",
       Loc::TatCa, Sap::Ten, 1},
      {"<script>&\"'", "", "", "", "<script>&\"'", Loc::TatCa, Sap::Ten, 1},
  };
  for (const Ca& ca : cac) {
    CheDoXem v = web::docCheDoXem(ca.q, ca.loc, ca.sap, ca.trang);
    EXPECT_EQ(v.q, ca.rQ) << ca.q;
    EXPECT_EQ(v.loc, ca.rLoc) << ca.loc;
    EXPECT_EQ(v.sap, ca.rSap) << ca.sap;
    EXPECT_EQ(v.trang, ca.rTrang) << ca.trang;
  }
}

TEST(CheDoXem, ALongSearchIsCutAtTheLimitOnACharacterBoundary) {
  std::string dai;
  // "đ" takes two bytes in UTF-8. The limit counts characters, so the result has twice as many
  // bytes and no half letter at its end.
  for (int i = 0; i < 300; ++i) dai += "đ";
  CheDoXem v = web::docCheDoXem(dai, "", "", "");
  EXPECT_EQ(v.q.size(), web::kDoDaiTimToiDa * 2);
  EXPECT_EQ(v.q, dai.substr(0, web::kDoDaiTimToiDa * 2));
}

TEST(CheDoXem, TheWayBackNamesOnlyWhatDiffersFromTheDefaults) {
  struct Ca {
    CheDoXem v;
    const char* duongDan;
  };
  auto xem = [](std::string q, Loc l, Sap s, int64_t t) {
    CheDoXem v;
    v.q = std::move(q);
    v.loc = l;
    v.sap = s;
    v.trang = t;
    return v;
  };
  // The parts come in a fixed order, q, loc, sap, trang, and page 1 is left out like any other
  // default. Blanks are written as "+", and an "&" in the search as %26 so that it does not split
  // the query.
  const Ca cac[] = {
      {CheDoXem{}, "/"},
      {xem("", Loc::TatCa, Sap::Ten, 2), "/?trang=2"},
      {xem("Công ty & co", Loc::TatCa, Sap::Ten, 1), "/?q=C%C3%B4ng+ty+%26+co"},
      {xem("a", Loc::HetHan, Sap::LuuLuong, 7), "/?q=a&loc=het_han&sap=luu_luong&trang=7"},
      {xem("", Loc::DaKhoa, Sap::DiaChi, 1), "/?loc=da_khoa&sap=dia_chi"},
  };
  for (const Ca& ca : cac) {
    EXPECT_EQ(web::duongDanBang(ca.v), ca.duongDan);
    // Read back, the way back gives the same view.
    std::string tv = web::truyVanCheDo(ca.v);
    web::CapGiaTri cap = web::phanTichTruyVan(tv);
    // Gives the first value of that name, or "" when it was left out. docCheDoXem reads "" as the
    // default, which is why a shortened query still restores the full view.
    auto lay = [&](const char* ten) {
      for (const auto& [k, val] : cap) {
        if (k == ten) return val;
      }
      return std::string();
    };
    EXPECT_EQ(web::docCheDoXem(lay("q"), lay("loc"), lay("sap"), lay("trang")), ca.v)
        << ca.duongDan;
  }
}

}  // namespace
