#include "platform/so_nguyen.h"

#include <charconv>
#include <system_error>

namespace platform {

bool laDangSoNguyen(std::string_view s) {
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<int64_t> docSoNguyen(std::string_view s, int64_t nhoNhat, int64_t lonNhat) {
  // from_chars alone would take a prefix and stop at the first other byte.
  if (!laDangSoNguyen(s)) return std::nullopt;
  int64_t so = 0;
  auto [cuoi, loi] = std::from_chars(s.data(), s.data() + s.size(), so);
  if (loi != std::errc() || cuoi != s.data() + s.size()) return std::nullopt;
  if (so < nhoNhat || so > lonNhat) return std::nullopt;
  return so;
}

}  // namespace platform
