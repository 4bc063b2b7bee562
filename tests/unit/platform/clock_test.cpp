#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Days from 1970-01-01, independent of the code under test.
int64_t ngayTuEpoch(int nam, int thang, int ngay) {
  int64_t d = 0;
  for (int y = 1970; y < nam; ++y) d += (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
  static const int truoc[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  d += truoc[thang - 1] + ngay - 1;
  bool nhuan = nam % 4 == 0 && (nam % 100 != 0 || nam % 400 == 0);
  if (thang > 2 && nhuan) ++d;
  return d;
}

TEST(DongHo, LocalTimeLessItsOffsetIsUtcNow) {
  int64_t truoc = platform::unixNanoBayGio();
  platform::GioDiaPhuong g = platform::bayGio();
  int64_t sau = platform::unixNanoBayGio();
  ASSERT_LE(truoc, sau);

  int64_t giay = ngayTuEpoch(g.nam, g.thang, g.ngay) * 86400 + g.gio * 3600 + g.phut * 60 + g.giay -
                 g.lechGiay;
  EXPECT_GE(giay, truoc / 1000000000 - 1);
  EXPECT_LE(giay, sau / 1000000000 + 1);
  EXPECT_GE(g.nano, 0);
  EXPECT_LT(g.nano, 1000000000);
  EXPECT_EQ(g.lechGiay % 60, 0);
  EXPECT_LE(std::abs(g.lechGiay), 14 * 3600);
}

// Run by a separate test registration with a zone of the machine set
// (TZ on Linux; Wine takes it from there too) and the offset it must give,
// east positive.
TEST(DongHo, OffsetIsTheZonesOffsetEastPositive) {
  const char* mong = std::getenv("ZEK_TEST_LECH_GIAY");
  if (mong == nullptr) GTEST_SKIP() << "no zone set for this run";
  EXPECT_EQ(platform::bayGio().lechGiay, std::stoi(mong));
}

}  // namespace
