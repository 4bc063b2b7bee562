/*
 * Byte-wise text rules that ignore the locale; a multi-byte character is escaped as several "%XX"
 * groups.
 */
#include "platform/url.h"

#include <cstring>

namespace platform {

std::string maHoaPhanTram(const std::string& s, const char* giu, bool cachThanhCong) {
  static const char hex[] = "0123456789ABCDEF";
  std::string ra;
  ra.reserve(s.size());
  for (unsigned char c : s) {
    bool chuSo = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // strchr also finds the terminating zero of giu, so without the c != 0 test a zero byte would
    // stay unescaped.
    if (chuSo || (c != 0 && std::strchr(giu, c) != nullptr)) {
      ra.push_back(static_cast<char>(c));
    } else if (c == ' ' && cachThanhCong) {
      ra.push_back('+');
    } else {
      ra += {'%', hex[c >> 4], hex[c & 15]};
    }
  }
  return ra;
}

std::string thuongAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace platform
