#include "platform/utf8.h"

namespace platform::utf8 {

bool giaiMa(const std::string& s, size_t i, char32_t& c, size_t& n) {
  // Stays 1 on every failure path; c may then hold a partial value and must not be used.
  n = 1;
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char d = b(i);
  if (d < 0x80) {
    c = d;
    return true;
  }
  size_t len;
  char32_t min;
  if ((d & 0xE0) == 0xC0) {
    len = 2, c = d & 0x1F, min = 0x80;
  } else if ((d & 0xF0) == 0xE0) {
    len = 3, c = d & 0x0F, min = 0x800;
  } else if ((d & 0xF8) == 0xF0) {
    len = 4, c = d & 0x07, min = 0x10000;
  } else {
    return false;
  }
  if (i + len > s.size()) return false;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return false;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  // min rejects overlong forms: C0 80 would give 0, below 0x80. E1 BA A1 gives 1, 0x7A, then
  // 0x1EA1, which passes.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  n = len;
  return true;
}

size_t soKyTu(const std::string& s) {
  size_t dem = 0;
  for (size_t i = 0; i < s.size(); ++dem) {
    char32_t c;
    size_t n;
    // The result can be ignored because n is set either way.
    giaiMa(s, i, c, n);
    i += n;
  }
  return dem;
}

bool hopLe(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    size_t n;
    if (!giaiMa(s, i, c, n)) return false;
    i += n;
  }
  return true;
}

// Does not check c, which must already be a valid code point.
void maHoa(char32_t c, std::string& ra) {
  if (c < 0x80) {
    ra.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    ra.push_back(static_cast<char>(0xC0 | (c >> 6)));
    ra.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    ra.push_back(static_cast<char>(0xE0 | (c >> 12)));
    ra.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    ra.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    ra.push_back(static_cast<char>(0xF0 | (c >> 18)));
    ra.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    ra.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    ra.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string thayByteHong(const std::string& s) {
  std::string ra;
  ra.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    size_t n;
    if (giaiMa(s, i, c, n)) {
      ra.append(s, i, n);
    } else {
      maHoa(0xFFFD, ra);
    }
    i += n;
  }
  return ra;
}

}  // namespace platform::utf8
