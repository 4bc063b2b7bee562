// Byte counts on the dashboard: binary units, one decimal, decimal comma.
#include "trang/kich_thuoc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(DocKichThuoc, BinaryUnitsWithOneDecimalAndAComma) {
  constexpr int64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024;
  const struct {
    int64_t byte;
    const char* ra;
  } ca[] = {
      {0, "0 B"},
      {1, "1 B"},
      {512, "512 B"},
      {1023, "1023 B"},
      {1024, "1,0 KiB"},
      {1535, "1,5 KiB"},
      {1536, "1,5 KiB"},
      // 1,55 KiB rounds half up; just under it rounds down.
      {1587, "1,5 KiB"},
      {1588, "1,6 KiB"},
      {10 * KiB - 1, "10,0 KiB"},
      // Just under a MiB would read "1024,0 KiB": it moves up a unit.
      {MiB - 52, "1023,9 KiB"},
      {MiB - 51, "1,0 MiB"},
      {MiB - 1, "1,0 MiB"},
      {MiB, "1,0 MiB"},
      {static_cast<int64_t>(3.2 * MiB), "3,2 MiB"},
      {GiB, "1,0 GiB"},
      {GiB + GiB / 2, "1,5 GiB"},
      {5 * TiB + TiB / 10, "5,1 TiB"},
      {std::numeric_limits<int64_t>::max(), "8,0 EiB"},
      {-1, "0 B"},
      {std::numeric_limits<int64_t>::min(), "0 B"},
  };
  for (const auto& c : ca) EXPECT_EQ(web::docKichThuoc(c.byte), c.ra) << c.byte;
}

}  // namespace
