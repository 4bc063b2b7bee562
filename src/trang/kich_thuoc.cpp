#include "trang/kich_thuoc.h"

namespace web {

std::string docKichThuoc(int64_t byte) {
  if (byte < 1024) return std::to_string(byte < 0 ? 0 : byte) + " B";
  static const char* const kDonVi[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  const uint64_t n = static_cast<uint64_t>(byte);
  uint64_t chia = 1024;
  size_t u = 0;
  uint64_t phanMuoi = 0;  // the value in tenths of the unit, rounded
  for (;;) {
    // Whole and remainder apart, so that n * 10 never overflows.
    phanMuoi = n / chia * 10 + (n % chia * 10 + chia / 2) / chia;
    if (phanMuoi < 10240 || u + 1 == sizeof kDonVi / sizeof kDonVi[0]) break;
    chia *= 1024;
    ++u;
  }
  return std::to_string(phanMuoi / 10) + "," + std::to_string(phanMuoi % 10) + " " + kDonVi[u];
}

}  // namespace web
