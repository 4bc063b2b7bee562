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

// Run by a separate test registration in the zone "CET-1CEST,M3.5.0,M10.5.0/3"
// (+01:00, and +02:00 in summer), whatever the date of the run.
TEST(MuiGioCoGioMuaHe, OffsetAtALocalTimeFollowsTheZonesRulesForThatDate) {
  if (std::getenv("ZEK_TEST_MUI_GIO_CET") == nullptr) GTEST_SKIP() << "no zone set for this run";
  const struct {
    int nam, thang, ngay, gio;
    int32_t lech;
  } bang[] = {
      {2030, 1, 10, 12, 3600},  {2030, 7, 10, 12, 7200}, {2030, 3, 31, 1, 3600},
      {2030, 3, 31, 4, 7200},   {2030, 10, 27, 1, 7200}, {2030, 10, 27, 4, 3600},
      {2030, 12, 31, 23, 3600}, {1999, 8, 1, 0, 7200},   {9999, 6, 1, 0, 7200},
  };
  for (const auto& c : bang) {
    platform::GioDiaPhuong g;
    g.nam = c.nam, g.thang = c.thang, g.ngay = c.ngay, g.gio = c.gio;
    EXPECT_EQ(platform::lechGiayTai(g), c.lech)
        << c.nam << "-" << c.thang << "-" << c.ngay << " " << c.gio << ":00";
  }
}

}  // namespace
