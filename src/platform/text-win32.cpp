#include <windows.h>

#include <string>

#include "platform/he_thong_win32.h"
#include "platform/text.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// Lower-cases one run of valid UTF-8 through UTF-16 and back; the mapping
// keeps the number of UTF-16 units.
void thuongMotDoan(const std::string& doan, std::string& ra) {
  if (doan.empty()) return;
  std::wstring w = win32::rong(doan);
  std::wstring thuong(w.size(), L'\0');
  int n =
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, w.data(), static_cast<int>(w.size()),
                    thuong.data(), static_cast<int>(thuong.size()), nullptr, nullptr, 0);
  ra += n > 0 ? win32::hep(thuong.data(), static_cast<size_t>(n)) : doan;
}

}  // namespace

std::string chuThuong(const std::string& utf8) {
  // Invalid bytes pass through unchanged, so the text is mapped run by run
  // between them.
  std::string ra;
  ra.reserve(utf8.size());
  size_t batDau = 0;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c;
    size_t n;
    if (utf8::giaiMa(utf8, i, c, n)) {
      i += n;
      continue;
    }
    thuongMotDoan(utf8.substr(batDau, i - batDau), ra);
    ra.push_back(utf8[i]);
    i += n;
    batDau = i;
  }
  thuongMotDoan(utf8.substr(batDau), ra);
  return ra;
}

}  // namespace platform
