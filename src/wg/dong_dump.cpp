#include "wg/dong_dump.h"

#include <limits>
#include <string>

#include "platform/so_nguyen.h"

namespace {

// A signed decimal integer ("+" or "-" allowed, nothing else around it).
// Not a number: 0. Beyond the range: the nearest limit, since a counter that
// large is still a very large counter.
int64_t docSo(std::string_view so) {
  // The usual counter first: digits alone, too few to overflow.
  if (!so.empty() && so.size() <= 18) {
    int64_t v = 0;
    size_t i = 0;
    for (; i < so.size() && so[i] >= '0' && so[i] <= '9'; ++i) v = v * 10 + (so[i] - '0');
    if (i == so.size()) return v;
  }
  if (so.size() > 1 && so[0] == '+' && so[1] != '-') so.remove_prefix(1);
  using GioiHan = std::numeric_limits<int64_t>;
  if (auto v = platform::docSoNguyen(so, GioiHan::min(), GioiHan::max())) return *v;
  if (!platform::laDangSoNguyen(so)) return 0;
  return so[0] == '-' ? GioiHan::min() : GioiHan::max();
}

}  // namespace

bool docDongPeer(std::string_view dong, std::string_view& khoa, TrangThaiPeer& ra) {
  std::string_view truong[7];
  size_t n = 0;
  for (;;) {
    size_t i = dong.find('\t');
    truong[n++] = dong.substr(0, i);
    if (i == std::string_view::npos || n == 7) break;
    dong.remove_prefix(i + 1);
  }
  if (n < 7) return false;
  khoa = truong[0];
  ra.BatTay = docSo(truong[4]);
  ra.Nhan = docSo(truong[5]);
  ra.Gui = docSo(truong[6]);
  ra.DiemCuoi = truong[2] == "(none)" ? std::string_view() : truong[2];
  return true;
}

std::string_view khoaDong(std::string_view dong) { return dong.substr(0, dong.find('\t')); }

uint64_t dauDong(std::string_view dong) {
  size_t n = 0;
  while (n < 8 && n < dong.size() && dong[n] != '\t') ++n;
  return dauKhoa(dong.substr(0, n));
}
