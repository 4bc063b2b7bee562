// Small UTF-8 helpers shared by both platforms' text services and the core.
#pragma once

#include <cstddef>
#include <string>

namespace platform::utf8 {

// Decodes the character at s[i]; sets n to its length in bytes. Returns
// false (n = 1) for a byte that does not start a valid sequence.
bool giaiMa(const std::string& s, size_t i, char32_t& c, size_t& n);

void maHoa(char32_t c, std::string& ra);

// True when every byte of s belongs to a valid sequence, as giaiMa reads
// them: what the record's JSON writer keeps byte for byte.
bool hopLe(const std::string& s);

// s with every byte that does not start a valid sequence replaced by U+FFFD:
// a text that may reach a page or the log whatever bytes it came as.
std::string thayByteHong(const std::string& s);

// The number of characters (code points) of s, each byte that does not start
// a valid sequence counted as one, as bienDoiKyTu passes it.
size_t soKyTu(const std::string& s);

// Maps every valid character through f; invalid bytes pass unchanged.
template <typename F>
std::string bienDoiKyTu(const std::string& s, F f) {
  std::string ra;
  ra.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    size_t n;
    if (giaiMa(s, i, c, n)) {
      maHoa(f(c), ra);
    } else {
      ra.push_back(s[i]);
    }
    i += n;
  }
  return ra;
}

}  // namespace platform::utf8
