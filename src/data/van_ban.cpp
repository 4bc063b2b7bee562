#include "data/van_ban.h"

#include "platform/utf8.h"

namespace {

bool laKhoangTrang(char32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Characters of no width and no mark of their own: default ignorable ones
// that fonts draw as nothing, and fillers drawn as blank.
bool laKyTuAn(char32_t c) {
  switch (c) {
    case 0xAD:
    case 0x34F:
    case 0x61C:
    case 0x115F:
    case 0x1160:
    case 0x17B4:
    case 0x17B5:
    case 0x180E:
    case 0x2065:
    case 0x2800:
    case 0x3164:
    case 0xFEFF:
    case 0xFFA0:
      return true;
    default:
      // Besides: the Mongolian selectors and the musical format marks. Not
      // the variation selectors or the tags, which end an emoji ("❤️", a
      // flag).
      return (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) ||
             (c >= 0x206A && c <= 0x206F) || (c >= 0x180B && c <= 0x180F) ||
             (c >= 0x1D173 && c <= 0x1D17A);
  }
}

// Every character of Unicode's Bidi_Control class: the embeddings, overrides
// and isolates, and the marks (LRM, RLM, ALM), which reorder a name as well.
bool laDaoChieu(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F || c == 0x61C;
}

bool laDieuKhien(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// True when a valid character of s passes thu.
template <typename F>
bool coKyTu(const std::string& s, F thu) {
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    size_t n;
    if (platform::utf8::giaiMa(s, i, c, n) && thu(c)) return true;
    i += n;
  }
  return false;
}

// The start of the valid character of s[dau, cuoi) that ends at cuoi, put in
// c; cuoi when the bytes before cuoi are not one.
size_t kyTuTruoc(const std::string& s, size_t dau, size_t cuoi, char32_t& c) {
  size_t k = cuoi - 1;
  while (k > dau && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80 && cuoi - k < 4) --k;
  size_t n;
  if (!platform::utf8::giaiMa(s, k, c, n) || k + n != cuoi) return cuoi;
  return k;
}

}  // namespace

std::string_view catKhoangTrangXem(const std::string& s) {
  size_t dau = 0;
  while (dau < s.size()) {
    char32_t c;
    size_t n;
    if (!platform::utf8::giaiMa(s, dau, c, n) || !laKhoangTrang(c)) break;
    dau += n;
  }
  size_t cuoi = s.size();
  while (cuoi > dau) {
    char32_t c;
    size_t k = kyTuTruoc(s, dau, cuoi, c);
    if (k == cuoi || !laKhoangTrang(c)) break;
    cuoi = k;
  }
  return std::string_view(s).substr(dau, cuoi - dau);
}

std::string catKhoangTrang(const std::string& s) { return std::string(catKhoangTrangXem(s)); }

bool coKyTuDieuKhien(const std::string& s) {
  // Printable ASCII has none: a key or an address is told without decoding.
  // No branch per byte: the server file checks three values of every client.
  unsigned khac = 0;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    khac |= static_cast<unsigned>(c < 0x20) | static_cast<unsigned>(c >= 0x7F);
  }
  return khac != 0 && coKyTu(s, laDieuKhien);
}

std::string motDong(const std::string& s) {
  if (!coKyTuDieuKhien(s)) return s;
  return platform::utf8::bienDoiKyTu(s, [](char32_t c) { return laDieuKhien(c) ? U' ' : c; });
}

std::string thayByteHong(const std::string& s) { return platform::utf8::thayByteHong(s); }

bool coKyTuDaoChieu(const std::string& s) { return coKyTu(s, laDaoChieu); }

bool coKhoangTrang(const std::string& s) { return coKyTu(s, laKhoangTrang); }

bool coDauCuoiAn(const std::string& s) {
  if (s.empty()) return false;
  auto an = [](char32_t c) { return laKhoangTrang(c) || laKyTuAn(c); };
  char32_t c;
  size_t n;
  if (platform::utf8::giaiMa(s, 0, c, n) && an(c)) return true;
  return kyTuTruoc(s, 0, s.size(), c) != s.size() && an(c);
}

KetQua<std::string> lamSachNhan(const std::string& s, const std::string& nhan, bool laTen) {
  std::string sach = catKhoangTrang(thayByteHong(s));
  // A line break here would add lines of its own to the server's WireGuard
  // text; a direction override would show the name other than it is.
  if (coKyTuDieuKhien(sach) || (laTen && coKyTuDaoChieu(sach))) {
    return {"", Loi(nhan + " co ky tu dieu khien")};
  }
  if (platform::utf8::soKyTu(sach) > kDoDaiNhanToiDa) {
    return {"", Loi(nhan + " qua dai (toi da " + std::to_string(kDoDaiNhanToiDa) + " ky tu)")};
  }
  return {sach, Loi()};
}
