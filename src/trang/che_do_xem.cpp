/*
 * Reads the dashboard's view from four texts and writes it back as form fields or a link. Query
 * and form both go through docCheDoXem, which cleans the search and looks up filter and sort by
 * name. The way back starts at thamSoKhacMacDinh, whose pairs truyVanCheDo encodes and
 * duongDanBang puts behind the path. The same two tables serve both directions, so a name written
 * out is one that reads back.
 */
#include "trang/che_do_xem.h"

#include "data/van_ban.h"
#include "platform/so_nguyen.h"
#include "platform/utf8.h"

namespace web {
namespace {

struct TenLoc {
  const char* ten;
  CheDoXem::Loc loc;
};
// A filter with no row here can be neither read nor written: links and forms would silently drop
// it.
constexpr TenLoc kLoc[] = {{"tat_ca", CheDoXem::Loc::TatCa},
                           {"truc_tuyen", CheDoXem::Loc::TrucTuyen},
                           {"da_khoa", CheDoXem::Loc::DaKhoa},
                           {"het_han", CheDoXem::Loc::HetHan}};

struct TenSap {
  const char* ten;
  CheDoXem::Sap sap;
};
constexpr TenSap kSap[] = {{"ten", CheDoXem::Sap::Ten},
                           {"dia_chi", CheDoXem::Sap::DiaChi},
                           {"ket_noi", CheDoXem::Sap::KetNoi},
                           {"luu_luong", CheDoXem::Sap::LuuLuong}};

// The biggest page number read; anything above is past the last page anyway.
constexpr int64_t kTrangToiDa = 1000000000;

// Digits only (no sign), from 1 to kTrangToiDa; anything else is page 1.
int64_t docTrang(const std::string& s) {
  if (s.empty() || s[0] == '-') return 1;
  return platform::docSoNguyen(s, 1, kTrangToiDa).value_or(1);
}

// The search as kept: valid UTF-8 on one line, trimmed, at most
// kDoDaiTimToiDa characters.
std::string docTim(const std::string& s) {
  // Bad bytes are dealt with first, since the cut below walks whole UTF-8 characters.
  std::string t = catKhoangTrang(motDong(thayByteHong(s)));
  if (platform::utf8::soKyTu(t) <= kDoDaiTimToiDa) return t;
  size_t i = 0;
  for (size_t n = 0; n < kDoDaiTimToiDa && i < t.size(); ++n) {
    // Steps over a lead byte, then its continuation bytes (10xxxxxx): a three-byte character moves
    // i by 3, so the cut does not split it.
    ++i;
    while (i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) ++i;
  }
  // The cut can fall right after a blank, so the ends are trimmed again.
  return catKhoangTrang(t.substr(0, i));
}

}  // namespace

CheDoXem docCheDoXem(const std::string& q, const std::string& loc, const std::string& sap,
                     const std::string& trang) {
  CheDoXem v;
  v.q = docTim(q);
  // No match leaves the default that v started with.
  for (const TenLoc& l : kLoc) {
    if (loc == l.ten) v.loc = l.loc;
  }
  for (const TenSap& s : kSap) {
    if (sap == s.ten) v.sap = s.sap;
  }
  v.trang = docTrang(trang);
  return v;
}

CheDoXem cheDoTuTruyVan(const YeuCau& r) {
  return docCheDoXem(r.giaTriQuery("q"), r.giaTriQuery("loc"), r.giaTriQuery("sap"),
                     r.giaTriQuery("trang"));
}

CheDoXem cheDoTuForm(const YeuCau& r) {
  return docCheDoXem(r.giaTriForm("q"), r.giaTriForm("loc"), r.giaTriForm("sap"),
                     r.giaTriForm("trang"));
}

std::vector<std::pair<std::string, std::string>> thamSoKhacMacDinh(const CheDoXem& v) {
  std::vector<std::pair<std::string, std::string>> ra;
  if (!v.q.empty()) ra.emplace_back("q", v.q);
  for (const TenLoc& l : kLoc) {
    if (v.loc == l.loc && v.loc != CheDoXem::Loc::TatCa) ra.emplace_back("loc", l.ten);
  }
  for (const TenSap& s : kSap) {
    if (v.sap == s.sap && v.sap != CheDoXem::Sap::Ten) ra.emplace_back("sap", s.ten);
  }
  if (v.trang > 1) ra.emplace_back("trang", std::to_string(v.trang));
  return ra;
}

std::string truyVanCheDo(const CheDoXem& v) {
  std::string ra;
  for (const auto& [ten, giaTri] : thamSoKhacMacDinh(v)) {
    // Only the value needs encoding; the names are plain literals. A search for abc on page 2
    // gives q=abc&trang=2.
    ra += (ra.empty() ? "" : "&") + ten + "=" + maHoaTruyVan(giaTri);
  }
  return ra;
}

std::string duongDanBang(const CheDoXem& v) {
  std::string tv = truyVanCheDo(v);
  return tv.empty() ? "/" : "/?" + tv;
}

}  // namespace web
