/*
 * Lower-cases UTF-8 text one code point at a time through a locale created on first use, whatever
 * locale the process has set.
 */
#include <locale.h>
#include <wctype.h>

#include <string>

#include "platform/text.h"
#include "platform/utf8.h"

namespace platform {
namespace {

locale_t localeUtf8() {
  static locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return l;
}

}  // namespace

std::string chuThuong(const std::string& utf8) {
  locale_t l = localeUtf8();
  return utf8::bienDoiKyTu(utf8, [l](char32_t c) -> char32_t {
    // Without that locale only A-Z change, as 'A' (65) to 'a' (97).
    if (l == static_cast<locale_t>(nullptr)) return c < 0x80 && c >= 'A' && c <= 'Z' ? c + 32 : c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l));
  });
}

}  // namespace platform
