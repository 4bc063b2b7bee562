// The local calendar: month and day bounds at local midnight, in zones east
// and west of UTC and across a change of daylight saving time.
#include "data/lich_dia_phuong.h"

#include <gtest/gtest.h>

namespace {

int64_t giay(const char* rfc) { return ThoiDiem::docRfc3339(rfc).giaTri.unixGiay(); }

LechMuiGio coDinh(int32_t lech) {
  return [lech](const ThoiDiem&) { return lech; };
}

// Central European time: +01:00, +02:00 from the last Sunday of March 02:00
// to the last Sunday of October 03:00 (local).
int32_t trungAu(const ThoiDiem& t) {
  auto chuNhatCuoi = [](int nam, int thang) {
    int64_t ngay31 = ngayTuEpoch(nam, thang, 31);
    int thu = static_cast<int>(((ngay31 + 4) % 7 + 7) % 7);  // 0 = Sunday
    return 31 - thu;
  };
  int64_t phut = ((t.thang * 100 + t.ngay) * 100 + t.gio) * 100 + t.phut;
  int64_t batDau = ((3 * 100 + chuNhatCuoi(t.nam, 3)) * 100 + 2) * 100;
  int64_t ketThuc = ((10 * 100 + chuNhatCuoi(t.nam, 10)) * 100 + 3) * 100;
  return phut >= batDau && phut < ketThuc ? 7200 : 3600;
}

TEST(LichDiaPhuong, TheLastSecondOfAMonthAndTheFirstOfTheNext) {
  const struct {
    const char* luc;
    int32_t lech;
    const char* ten;
    const char* dau;
    const char* sau;
  } bang[] = {
      {"2026-12-31T23:59:59+07:00", 7 * 3600, "2026-12", "2026-12-01T00:00:00+07:00",
       "2027-01-01T00:00:00+07:00"},
      {"2027-01-01T00:00:00+07:00", 7 * 3600, "2027-01", "2027-01-01T00:00:00+07:00",
       "2027-02-01T00:00:00+07:00"},
      // UTC is still in the old month, or already in the next.
      {"2026-11-30T17:00:00Z", 7 * 3600, "2026-12", "2026-12-01T00:00:00+07:00",
       "2027-01-01T00:00:00+07:00"},
      {"2026-11-30T16:59:59Z", 7 * 3600, "2026-11", "2026-11-01T00:00:00+07:00",
       "2026-12-01T00:00:00+07:00"},
      {"2026-03-31T23:59:59-05:00", -5 * 3600, "2026-03", "2026-03-01T00:00:00-05:00",
       "2026-04-01T00:00:00-05:00"},
      {"2026-04-01T00:00:00-05:00", -5 * 3600, "2026-04", "2026-04-01T00:00:00-05:00",
       "2026-05-01T00:00:00-05:00"},
      {"2028-02-29T12:00:00Z", 0, "2028-02", "2028-02-01T00:00:00Z", "2028-03-01T00:00:00Z"},
  };
  for (const auto& c : bang) {
    ThangDiaPhuong m = thangChua(giay(c.luc), coDinh(c.lech));
    EXPECT_EQ(m.ten(), c.ten) << c.luc;
    EXPECT_EQ(m.dau, giay(c.dau)) << c.luc;
    EXPECT_EQ(m.sau, giay(c.sau)) << c.luc;
  }
}

TEST(LichDiaPhuong, MonthsAcrossADaylightSavingChangeTakeTheOffsetOfTheirOwnMidnight) {
  // April starts in summer time, March in winter time.
  ThangDiaPhuong thu4 = thangChua(giay("2031-04-15T12:00:00+02:00"), trungAu);
  EXPECT_EQ(thu4.dau, giay("2031-04-01T00:00:00+02:00"));
  ThangDiaPhuong thu3 = thangTruoc(thu4, trungAu);
  EXPECT_EQ(thu3.ten(), "2031-03");
  EXPECT_EQ(thu3.dau, giay("2031-03-01T00:00:00+01:00"));
  EXPECT_EQ(thu3.sau, thu4.dau);
  // January's previous month is the last December.
  ThangDiaPhuong gieng = thangChua(giay("2027-01-10T00:00:00Z"), coDinh(0));
  EXPECT_EQ(thangTruoc(gieng, coDinh(0)).ten(), "2026-12");
  // The local time of an instant in summer.
  EXPECT_EQ(gioDiaPhuong(giay("2031-07-01T10:00:00Z"), trungAu).rfc3339(),
            "2031-07-01T12:00:00+02:00");
}

TEST(LichDiaPhuong, DaysStepAcrossTheEndsOfMonths) {
  const LechMuiGio l = coDinh(7 * 3600);
  EXPECT_EQ(dauNgayDiaPhuong(2026, 12, 32, l), giay("2027-01-01T00:00:00+07:00"));
  EXPECT_EQ(dauNgayDiaPhuong(2027, 1, 0, l), giay("2026-12-31T00:00:00+07:00"));
  EXPECT_EQ(dauNgayDiaPhuong(2027, 3, 1 - 29, l), giay("2027-01-31T00:00:00+07:00"));
}

}  // namespace
