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

bool laDieuKhien(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string catKhoangTrang(const std::string& s) {
  size_t dau = 0;
  while (dau < s.size()) {
    char32_t c;
    size_t n;
    if (!platform::utf8::giaiMa(s, dau, c, n) || !laKhoangTrang(c)) break;
    dau += n;
  }
  size_t cuoi = s.size();
  while (cuoi > dau) {
    // Step back to the start of the last character.
    size_t k = cuoi - 1;
    while (k > dau && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80 && cuoi - k < 4) --k;
    char32_t c;
    size_t n;
    if (!platform::utf8::giaiMa(s, k, c, n) || k + n != cuoi || !laKhoangTrang(c)) break;
    cuoi = k;
  }
  return s.substr(dau, cuoi - dau);
}

bool coKyTuDieuKhien(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    size_t n;
    if (platform::utf8::giaiMa(s, i, c, n) && laDieuKhien(c)) return true;
    i += n;
  }
  return false;
}

std::string motDong(const std::string& s) {
  if (!coKyTuDieuKhien(s)) return s;
  return platform::utf8::bienDoiKyTu(s, [](char32_t c) { return laDieuKhien(c) ? U' ' : c; });
}
