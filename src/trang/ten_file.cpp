#include "trang/ten_file.h"

#include <string>

#include "platform/utf8.h"

namespace web {
namespace {

// The nine characters Windows refuses in a file name, and control characters.
bool khongDuocDung(char32_t c) {
  static const char32_t kCam[] = U"\\/:*?\"<>|";
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  return std::char_traits<char32_t>::find(kCam, 9, c) != nullptr;
}

}  // namespace

std::string antoanTenFile(const std::string& s) {
  // Invalid UTF-8 bytes pass through unchanged; none of them is below 0x80.
  return platform::utf8::bienDoiKyTu(s, [](char32_t c) { return khongDuocDung(c) ? U'-' : c; });
}

}  // namespace web
