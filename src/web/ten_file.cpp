#include "web/ten_file.h"

#include "platform/utf8.h"

namespace web {

std::string antoanTenFile(const std::string& s) {
  // Invalid UTF-8 bytes pass through unchanged; none of them is below 0x80.
  return platform::utf8::bienDoiKyTu(s, [](char32_t c) -> char32_t {
    switch (c) {
      case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return U'-';
      default:
        return (c < 0x20 || (c >= 0x7F && c <= 0x9F)) ? U'-' : c;
    }
  });
}

}  // namespace web
