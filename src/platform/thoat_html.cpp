/*
 * Escapes text by jumping from one special character to the next, copying the stretch between them
 * in one piece.
 */
#include "platform/thoat_html.h"

namespace platform {

void themThoatHtml(std::string& ra, std::string_view s) {
  size_t dau = 0;
  for (;;) {
    size_t i = s.find_first_of("&<>\"'", dau);
    ra.append(s.substr(dau, i == std::string_view::npos ? std::string_view::npos : i - dau));
    if (i == std::string_view::npos) return;
    switch (s[i]) {
      case '&':
        ra += "&amp;";
        break;
      case '<':
        ra += "&lt;";
        break;
      case '>':
        ra += "&gt;";
        break;
      case '"':
        ra += "&quot;";
        break;
      // Only the apostrophe can arrive here, since find_first_of stops at no character but the
      // five listed.
      default:
        ra += "&apos;";
    }
    dau = i + 1;
  }
}

std::string thoatHtml(std::string_view s) {
  std::string ra;
  ra.reserve(s.size());
  themThoatHtml(ra, s);
  return ra;
}

}  // namespace platform
