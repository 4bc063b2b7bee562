/*
 * Checks moments in the forms they take: calendar fields with an offset, RFC 3339 text and Unix
 * seconds, and below them the conversion between dates and day counts. Text written by rfc3339()
 * is mostly handed back to docRfc3339(), because the writer must never produce what the reader
 * refuses. Moments come from fields set by hand, from text, or through tuGio from a platform clock
 * reading. Only the test of the current time depends on the machine it runs on.
 */
#include "data/thoi_diem.h"

#include <gtest/gtest.h>

#include "platform/moi_truong.h"

namespace {

TEST(ThoiDiem, WritesRfc3339WithTrimmedFractionAndOffset) {
  const struct {
    // Nanoseconds, and the offset in seconds east of UTC. Trailing zeros of the fraction are
    // dropped: 1000 ns is .000001. An offset of -(5 * 3600 + 30 * 60) = -19800 is written -05:30.
    int nano, lech;
    const char* mong;
  } bang[] = {
      {0, 0, "2026-12-15T09:04:05Z"},
      {500000000, 0, "2026-12-15T09:04:05.5Z"},
      {123456789, 7 * 3600, "2026-12-15T09:04:05.123456789+07:00"},
      {1000, -(5 * 3600 + 30 * 60), "2026-12-15T09:04:05.000001-05:30"},
  };
  for (const auto& c : bang) {
    ThoiDiem t;
    t.nam = 2026, t.thang = 12, t.ngay = 15, t.gio = 9, t.phut = 4, t.giay = 5;
    t.nano = c.nano, t.lechGiay = c.lech;
    EXPECT_EQ(t.rfc3339(), c.mong);
    KetQua<ThoiDiem> doc = ThoiDiem::docRfc3339(c.mong);
    ASSERT_FALSE(doc.loi) << c.mong;
    EXPECT_TRUE(doc.giaTri == t) << c.mong;
  }
  EXPECT_EQ(ThoiDiem().rfc3339(), "0001-01-01T00:00:00Z");
}

TEST(ThoiDiem, KeepsTheOffsetItWasReadWith) {
  KetQua<ThoiDiem> t = ThoiDiem::docRfc3339("2025-01-31T23:59:59.25+07:00");
  ASSERT_FALSE(t.loi);
  EXPECT_EQ(t.giaTri.rfc3339(), "2025-01-31T23:59:59.25+07:00");
  // 1738367999 is 23:59:59 read as if it were UTC. The seven hours come off, giving 1738342799,
  // and the quarter second is dropped.
  EXPECT_EQ(t.giaTri.unixGiay(), 1738367999 - 7 * 3600);
}

TEST(ThoiDiem, RefusesTextThatIsNotRfc3339) {
  for (const char* sai :
       {"", "2025-01-31", "2025-01-31 10:00:00Z", "2025-01-31T10:00:00", "2025-02-30T10:00:00Z",
        "2025-13-01T10:00:00Z", "2025-01-31T24:00:00Z", "2025-01-31T10:00:00.Z",
        "2025-01-31T10:00:00+7:00", "2025-01-31T10:00:00Zjunk", "hom qua"}) {
    EXPECT_TRUE(ThoiDiem::docRfc3339(sai).loi) << sai;
  }
  // 2024 is a leap year, so the day is checked against the month and year at hand: 29 February
  // passes here while 30 February is refused above.
  EXPECT_FALSE(ThoiDiem::docRfc3339("2024-02-29T10:00:00Z").loi);
}

TEST(ThoiDiem, WritesOnlyTextsTheLoaderReads) {
  // A clock set past year 9999, or a moment made by hand, still gives a file
  // that loads: the nearest moment the text holds.
  const struct {
    int nam;
    // The offset is limited apart from the date: 24 * 3600 = 86400 becomes +23:59, and the clock
    // fields stay as they are. A year out of range instead replaces the date and the time together
    // and keeps the offset.
    int32_t lech;
    const char* mong;
  } bang[] = {
      {10000, 7 * 3600, "9999-12-31T23:59:59.999999999+07:00"},
      {30827, 0, "9999-12-31T23:59:59.999999999Z"},
      {9999, 0, "9999-03-04T05:06:07Z"},
      {0, 0, "0000-03-04T05:06:07Z"},
      {-1, 0, "0000-01-01T00:00:00Z"},
      {2026, 24 * 3600, "2026-03-04T05:06:07+23:59"},
      {2026, -26 * 3600, "2026-03-04T05:06:07-23:59"},
  };
  for (const auto& c : bang) {
    platform::GioDiaPhuong g;
    g.nam = c.nam, g.thang = 3, g.ngay = 4, g.gio = 5, g.phut = 6, g.giay = 7;
    g.lechGiay = c.lech;
    std::string s = ThoiDiem::tuGio(g).rfc3339();
    EXPECT_EQ(s, c.mong) << c.nam;
    EXPECT_FALSE(ThoiDiem::docRfc3339(s).loi) << s;
  }
}

TEST(ThoiDiem, NowCarriesTheMachinesOffset) {
  platform::MoiTruongThat mt;
  ThoiDiem t = ThoiDiem::tuGio(mt.bayGio());
  std::string s = t.rfc3339();
  // The machine's zone is unknown here, so only the ending is checked: Z without an offset,
  // otherwise a colon third from the end, as in +07:00.
  if (t.lechGiay == 0) {
    EXPECT_EQ(s.back(), 'Z');
  } else {
    EXPECT_EQ(s[s.size() - 3], ':');
  }
  EXPECT_FALSE(ThoiDiem::docRfc3339(s).loi);
}

// The calendar both ways, around the epoch, leap days and century rules.
TEST(LichNgay, DaysAndDatesAgree) {
  struct Ca {
    int64_t nam;
    int thang, ngay;
    // Days since 1970-01-01, negative before it. 1900 had no 29 February, so its 1 March is 59
    // days after 1 January (-25567), at -25508; 2000 had one, day 11016.
    int64_t soNgay;
  } bang[] = {
      {1970, 1, 1, 0},      {1969, 12, 31, -1},  {2000, 2, 29, 11016}, {2000, 3, 1, 11017},
      {1900, 3, 1, -25508}, {2100, 3, 1, 47541}, {1, 1, 1, -719162},   {9999, 12, 31, 2932896},
  };
  for (const Ca& ca : bang) {
    EXPECT_EQ(ngayTuEpoch(ca.nam, ca.thang, ca.ngay), ca.soNgay) << ca.nam << "-" << ca.thang;
  }
  // Runs from before year 0 to past year 9999. The step 997 is prime and divides neither 365 nor
  // the 146097 days of a 400-year cycle, so the samples wander over the calendar instead of
  // hitting the same dates.
  for (int64_t z = -800000; z <= 3000000; z += 997) {
    int64_t nam = 0;
    int thang = 0, ngay = 0;
    ngayThangTuEpoch(z, nam, thang, ngay);
    EXPECT_EQ(ngayTuEpoch(nam, thang, ngay), z) << z;
  }
}

}  // namespace
