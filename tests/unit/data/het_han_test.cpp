// Client expiry dates: the form's date, when a date has passed, locking the
// clients past theirs, changing a date, and refusing to unlock an expired one.
#include "data/het_han.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "data/may_khach.h"
#include "support/thu_muc_tam.h"

namespace {

using kiem_thu::docHet;

// Takes expiry dates from the form's text to the lock they cause. docNgayHetHan turns the text
// into a ThoiDiem and asks a function for the offset when the text has none, so most tests supply
// a made-up zone. A ThoiDiem keeps its wall time and offset for display, while daQua compares
// instants. The registry tests pass the current time to tatMayHetHan in nanoseconds and then
// compare the clients in memory with the saved file. Several of them compare the file with an
// earlier copy of its bytes to show that nothing was written.
constexpr int64_t kGiay = 1000000000;

// Reports a bad literal together with its text but still returns a value, since ASSERT cannot be
// used in a function that returns something.
ThoiDiem td(const std::string& s) {
  KetQua<ThoiDiem> t = ThoiDiem::docRfc3339(s);
  EXPECT_FALSE(t.loi) << s;
  return t.giaTri;
}

// A zone with one fixed offset.
LechMuiGio coDinh(int32_t lech) {
  // Captured by value, because the returned function is used after coDinh has ended.
  return [lech](const ThoiDiem&) { return lech; };
}

// Gives the instant in UTC, with the offset already taken into account. The product fits 64 bits
// up to the year 2262, so dates such as 9999 must not be passed in here.
int64_t nano(const std::string& s) {
  ThoiDiem t = td(s);
  return t.unixGiay() * kGiay + t.nano;
}

TEST(NgayHetHan, FormValuesReadAsLocalTimeUnlessTheyCarryAnOffset) {
  const int32_t kBay = 7 * 3600;
  // Seconds may be left out, but not together with an offset: "2026-12-31T23:59Z" is refused,
  // while the same text with ":00" before the Z is accepted. The offset -(3 * 3600 + 1800) is
  // -12600 seconds, shown as -03:30. A fraction loses its trailing zeros, .250 becoming .25. 29
  // February passes in 2028, a leap year, and fails in 2026. A line break at the end is trimmed
  // like a space, other control characters are not.
  const struct {
    const char* vao;
    int32_t lech;
    const char* ra;  // nullptr: no date; "" : refused
  } bang[] = {
      {"", kBay, nullptr},
      {" \t ", kBay, nullptr},
      {"2026-12-31T23:59", kBay, "2026-12-31T23:59:00+07:00"},
      {"  2026-12-31T23:59 ", kBay, "2026-12-31T23:59:00+07:00"},
      {"2026-12-31T23:59:30", kBay, "2026-12-31T23:59:30+07:00"},
      {"2026-12-31T23:59:30.250", kBay, "2026-12-31T23:59:30.25+07:00"},
      {"2026-12-31 08:05", kBay, "2026-12-31T08:05:00+07:00"},
      {"2026-12-31", kBay, "2026-12-31T00:00:00+07:00"},
      {"2026-12-31T23:59", 0, "2026-12-31T23:59:00Z"},
      {"2026-12-31T23:59", -(3 * 3600 + 1800), "2026-12-31T23:59:00-03:30"},
      {"2026-12-31T23:59:00Z", kBay, "2026-12-31T23:59:00Z"},
      {"2026-12-31T23:59:00-05:00", kBay, "2026-12-31T23:59:00-05:00"},
      {"2028-02-29T12:00", kBay, "2028-02-29T12:00:00+07:00"},
      {"31/12/2026", kBay, ""},
      {"2026-13-01T00:00", kBay, ""},
      {"2026-02-29T00:00", kBay, ""},
      {"2026-12-31T24:00", kBay, ""},
      {"2026-12-31T23:60", kBay, ""},
      {"2026-12-31T23:5", kBay, ""},
      {"2026-12-31T23:59Z", kBay, ""},
      {"2026-12-31T23:59\n", kBay, "2026-12-31T23:59:00+07:00"},  // trimmed
      {"2026-12-31T23:59\x01", kBay, ""},
      {"2026-12-31T23:59:00+07:00x", kBay, ""},
      {"ngay mai", kBay, ""},
      {"+2026-12-31", kBay, ""},
  };
  for (const auto& c : bang) {
    KetQua<std::optional<ThoiDiem>> kq = docNgayHetHan(c.vao, coDinh(c.lech));
    // The null test has to come first, since the next branch reads the first character through the
    // pointer.
    if (c.ra == nullptr) {
      EXPECT_FALSE(kq.loi) << c.vao;
      EXPECT_FALSE(kq.giaTri.has_value()) << c.vao;
    } else if (*c.ra == '\0') {
      ASSERT_TRUE(kq.loi) << c.vao;
      EXPECT_EQ(kq.loi.text(), "ngay het han khong dung dang nam-thang-ngay gio:phut");
    } else {
      ASSERT_FALSE(kq.loi) << c.vao << ": " << kq.loi.text();
      ASSERT_TRUE(kq.giaTri.has_value()) << c.vao;
      EXPECT_EQ(kq.giaTri->rfc3339(), c.ra) << c.vao;
    }
  }
}

TEST(NgayHetHan, LocalTimeTakesTheOffsetInForceOnThatDate) {
  // Central Europe: +01:00, and +02:00 from the last Sunday of March 01:00
  // UTC to the last Sunday of October 01:00 UTC (in 2027: 28 March, 31 October).
  const LechMuiGio trungAu = [](const ThoiDiem& t) {
    // Month and day as one number that sorts by date: 15 July is 715, between 328 and 1031, and
    // gets 7200 seconds; 24 December is 1224 and gets 3600. The two change days themselves count
    // as winter, and no row uses them.
    int ngayThang = t.thang * 100 + t.ngay;
    return (ngayThang > 328 && ngayThang < 1031) ? 2 * 3600 : 3600;
  };
  const struct {
    const char* vao;
    const char* ra;
  } bang[] = {
      {"2027-01-15T09:00", "2027-01-15T09:00:00+01:00"},
      {"2027-07-15T09:00", "2027-07-15T09:00:00+02:00"},
      {"2027-07-15", "2027-07-15T00:00:00+02:00"},
      {"2027-12-24 18:30:15", "2027-12-24T18:30:15+01:00"},
      {"2027-07-15T09:00:00+07:00", "2027-07-15T09:00:00+07:00"},  // its own offset wins
  };
  for (const auto& c : bang) {
    KetQua<std::optional<ThoiDiem>> kq = docNgayHetHan(c.vao, trungAu);
    ASSERT_FALSE(kq.loi) << c.vao << ": " << kq.loi.text();
    EXPECT_EQ(kq.giaTri->rfc3339(), c.ra) << c.vao;
  }
  // The zone is asked about the date typed, not about now.
  ThoiDiem hoi;
  (void)docNgayHetHan("2031-02-03T04:05:06", [&hoi](const ThoiDiem& t) {
    hoi = t;
    return 0;
  });
  // The lambda stored the value it was asked about. It holds the typed date and time with offset
  // 0, hence the Z, because the real offset is not known until the function answers.
  EXPECT_EQ(hoi.rfc3339(), "2031-02-03T04:05:06Z");
}

// Run by a separate test registration in the zone "CET-1CEST,M3.5.0,M10.5.0/3"
// (a POSIX zone text: no zone database needed; Wine takes it from TZ too).
TEST(MuiGioCoGioMuaHe, ExpiryTypedWithoutOffsetTakesTheOffsetOfItsDate) {
  // The expected offsets hold in just that zone. On a machine in any other zone the rows would
  // fail, so the test runs where the variable says the zone was set.
  if (std::getenv("ZEK_TEST_MUI_GIO_CET") == nullptr) GTEST_SKIP() << "no zone set for this run";
  // In this zone the clock jumps from 02:00 to 03:00 on 30 March 2031, so 01:59 and 03:00 lie one
  // minute apart with different offsets. On 26 October it goes back from 03:00 to 02:00, so 03:00
  // is already winter time. The hour that occurs twice on that day is not in the table.
  const struct {
    const char* vao;
    const char* ra;
  } bang[] = {
      {"2031-01-15T09:00", "2031-01-15T09:00:00+01:00"},
      {"2031-07-15T09:00", "2031-07-15T09:00:00+02:00"},
      {"2031-03-30T01:59", "2031-03-30T01:59:00+01:00"},  // the last minute before the change
      {"2031-03-30T03:00", "2031-03-30T03:00:00+02:00"},
      {"2031-10-26T03:00", "2031-10-26T03:00:00+01:00"},
      {"2099-08-01", "2099-08-01T00:00:00+02:00"},
      {"9999-12-31T23:59", "9999-12-31T23:59:00+01:00"},
  };
  platform::MoiTruongThat mt;
  for (const auto& c : bang) {
    // Uses the machine's own zone through the real environment, unlike the tests above, which
    // supply the offset themselves.
    KetQua<std::optional<ThoiDiem>> kq = docNgayHetHan(c.vao, lechMuiGioMay(mt));
    ASSERT_FALSE(kq.loi) << c.vao << ": " << kq.loi.text();
    EXPECT_EQ(kq.giaTri->rfc3339(), c.ra) << c.vao;
  }
}

TEST(NgayHetHan, AYearPastWhatTheFileHoldsIsRefused) {
  // Years of more than four digits get a message of their own instead of the one about the format,
  // also with a plus sign or a leading zero in front.
  for (const char* vao : {"10000-01-01T00:00", "+10000-01-01T00:00", "275760-09-13T00:00",
                          "010000-01-01", "99999-12-31T23:59:59"}) {
    KetQua<std::optional<ThoiDiem>> kq = docNgayHetHan(vao, coDinh(0));
    ASSERT_TRUE(kq.loi) << vao;
    EXPECT_EQ(kq.loi.text(), "ngay het han phai truoc nam 10000") << vao;
  }
  // The last minute that the file holds is still a date.
  KetQua<std::optional<ThoiDiem>> kq = docNgayHetHan("9999-12-31T23:59", coDinh(-14 * 3600));
  // With an offset of -14:00 this instant falls on 1 January 10000 in UTC. It is accepted because
  // the limit applies to the year as written, which is what must fit into four digits.
  ASSERT_FALSE(kq.loi) << kq.loi.text();
  EXPECT_EQ(kq.giaTri->rfc3339(), "9999-12-31T23:59:00-14:00");
  EXPECT_FALSE(ThoiDiem::docRfc3339(kq.giaTri->rfc3339()).loi);
}

TEST(NgayHetHan, ShownAndPutBackIntoTheInputInItsOwnWallTime) {
  // Seconds appear when they are not zero: 03:04:05 keeps them, 23:59:00 does not. The half second
  // in the last row is dropped, and the year keeps its leading zero.
  const struct {
    const char* rfc;
    const char* hien;
    const char* o;
  } bang[] = {
      {"2026-12-31T23:59:00+07:00", "31/12/2026 23:59", "2026-12-31T23:59"},
      {"2027-01-02T03:04:05Z", "02/01/2027 03:04:05", "2027-01-02T03:04:05"},
      {"0999-05-06T00:00:00.5-01:00", "06/05/0999 00:00", "0999-05-06T00:00"},
  };
  for (const auto& c : bang) {
    EXPECT_EQ(hienThiNgay(td(c.rfc)), c.hien);
    EXPECT_EQ(giaTriONgay(td(c.rfc)), c.o);
    // The input's value reads back as the same wall time.
    KetQua<std::optional<ThoiDiem>> lai = docNgayHetHan(giaTriONgay(td(c.rfc)), coDinh(0));
    ASSERT_FALSE(lai.loi) << c.o;
    // Read back with offset 0 whatever the original had. The comparison still holds because the
    // display shows the wall time and leaves the offset out.
    EXPECT_EQ(hienThiNgay(*lai.giaTri), c.hien);
  }
}

TEST(NgayHetHan, PassesExactlyAtItsInstantWhateverTheOffset) {
  const int64_t t = nano("2026-12-31T23:59:00+07:00");
  // A date has passed from its own instant on, so t gives true and t - 1 gives false, and the same
  // instant written as 16:59Z behaves alike. Nanoseconds count: a date one nanosecond later is
  // still open at t. Half a second before 1970 is -500000000, which checks the rounding of
  // negative times. The years 1 and 9999 do not fit into 64-bit nanoseconds, so multiplying their
  // seconds would overflow.
  const struct {
    const char* ngay;
    int64_t bayGio;
    bool qua;
  } bang[] = {
      {"2026-12-31T23:59:00+07:00", t, true},
      {"2026-12-31T23:59:00+07:00", t - 1, false},
      {"2026-12-31T16:59:00Z", t, true},
      {"2026-12-31T16:59:00Z", t - 1, false},
      {"2026-12-31T16:59:00.000000001Z", t, false},
      {"2026-12-31T16:59:00.000000001Z", t + 1, true},
      {"2026-12-31T16:58:59.999999999Z", t - 1, true},
      {"9999-12-31T23:59:59+14:00", t, false},  // beyond 64-bit nanoseconds
      {"0001-01-01T00:00:00Z", t, true},
      {"1969-12-31T23:59:59.5Z", -kGiay / 2, true},
      {"1969-12-31T23:59:59.5Z", -kGiay / 2 - 1, false},
  };
  for (const auto& c : bang) {
    EXPECT_EQ(daQua(td(c.ngay), c.bayGio), c.qua) << c.ngay << " at " << c.bayGio;
  }
  MayKhach m;
  EXPECT_FALSE(daHetHan(m, INT64_MAX)) << "no date never expires";
  m.HetHan = td("2026-12-31T23:59:00+07:00");
  EXPECT_TRUE(daHetHan(m, t));
  EXPECT_FALSE(daHetHan(m, t - 1));
}

class HetHanSoDangKy : public kiem_thu::ThuMucDuLieuTam {
 protected:
  void SetUp() override {
    ThuMucDuLieuTam::SetUp();
    ASSERT_NO_FATAL_FAILURE(napMoi());
  }
  // A null hetHan adds a client without a date. Dates in the past are accepted when adding, which
  // the tests rely on to get expired clients that are still enabled.
  std::string them(const std::string& ten, const char* hetHan) {
    std::optional<ThoiDiem> h;
    if (hetHan != nullptr) h = td(hetHan);
    KetQua<MayKhach> m = themMayKhach(so, ten, "", h);
    EXPECT_FALSE(m.loi) << m.loi.text();
    return m.giaTri.Id;
  }
  // Dereferences the lookup unchecked, so the id must exist. The result is const: in these tests
  // clients change through the registry's functions.
  const MayKhach& may(const std::string& id) { return *timMayKhach(cfg, id); }
  std::string json() { return docHet(file("rededo.json")); }
};

TEST_F(HetHanSoDangKy, LocksEveryEnabledClientPastItsDateAndNothingEarly) {
  const int64_t bayGio = nano("2026-06-01T12:00:00Z");
  std::string khong = them("khong han", nullptr);
  std::string sap = them("sap het", "2026-06-01T12:00:00.000000001Z");
  // 19:00 at +07:00 is 12:00 UTC, exactly bayGio. The client before it expires one nanosecond
  // later and must stay open until the final sweep.
  std::string dung = them("dung luc", "2026-06-01T19:00:00+07:00");
  std::string qua = them("qua roi", "2026-05-01T00:00:00Z");
  std::string daKhoa = them("da khoa", "2026-05-01T00:00:00Z");
  // Expired as well, but locked already, so no sweep may list it among the clients it locked.
  ASSERT_FALSE(datBat(so, daKhoa, false));

  // One nanosecond early, so just the client from May is due. The next sweep, at bayGio, must
  // return the one that became due since and not repeat the first.
  KetQua<std::vector<MayKhach>> kq = tatMayHetHan(so, bayGio - 1);
  ASSERT_FALSE(kq.loi);
  std::vector<std::string> ten;
  for (const MayKhach& m : kq.giaTri) ten.push_back(m.Ten);
  EXPECT_EQ(ten, (std::vector<std::string>{"qua roi"}));

  kq = tatMayHetHan(so, bayGio);
  ASSERT_FALSE(kq.loi);
  ten.clear();
  for (const MayKhach& m : kq.giaTri) ten.push_back(m.Ten);
  EXPECT_EQ(ten, (std::vector<std::string>{"dung luc"}));
  for (const MayKhach& m : kq.giaTri) EXPECT_FALSE(m.Bat) << "copies as locked";

  EXPECT_TRUE(may(khong).Bat);
  EXPECT_TRUE(may(sap).Bat);
  EXPECT_FALSE(may(dung).Bat);
  EXPECT_FALSE(may(qua).Bat);

  // What was locked is on disk.
  CauHinh doc;
  ASSERT_FALSE(giaiMaCauHinh(json(), doc));
  for (const MayKhach& m : doc.Peers) EXPECT_EQ(m.Bat, may(m.Id).Bat) << m.Ten;

  // Nothing more to lock: nothing is written.
  std::string truoc = json();
  // The added space keeps the file valid JSON but is not something the writer produces. If it is
  // still there after the sweep, nothing was saved.
  kiem_thu::ghiHet(file("rededo.json"), truoc + " ");
  kq = tatMayHetHan(so, bayGio);
  EXPECT_FALSE(kq.loi);
  EXPECT_TRUE(kq.giaTri.empty());
  EXPECT_EQ(json(), truoc + " ");

  kq = tatMayHetHan(so, bayGio + 1);
  ASSERT_EQ(kq.giaTri.size(), 1u);
  EXPECT_EQ(kq.giaTri[0].Ten, "sap het");
}

TEST_F(HetHanSoDangKy, AFailedSaveLeavesEveryClientAsItWas) {
  // Two expired clients, so that undoing the change has to cover all that the sweep had locked,
  // not just the last one.
  std::string a = them("a", "2026-05-01T00:00:00Z");
  std::string b = them("b", "2026-05-02T00:00:00Z");
  std::string truoc = json();
  // From here on saving fails. Memory must then go back to what the file holds, or the program
  // would run with locks and dates that vanish on the next start.
  hongLuu();
  KetQua<std::vector<MayKhach>> kq = tatMayHetHan(so, nano("2026-06-01T00:00:00Z"));
  EXPECT_TRUE(kq.loi);
  EXPECT_TRUE(kq.giaTri.empty());
  EXPECT_TRUE(may(a).Bat);
  EXPECT_TRUE(may(b).Bat);
  EXPECT_EQ(json(), truoc);

  KetQua<MayKhach> doi = datHetHan(so, a, td("2030-01-01T00:00:00Z"));
  EXPECT_TRUE(doi.loi);
  // The old date has to be put back, and the failed clearing below must restore it in the same
  // way.
  EXPECT_EQ(may(a).HetHan->rfc3339(), "2026-05-01T00:00:00Z");
  doi = datHetHan(so, a, std::nullopt);
  EXPECT_TRUE(doi.loi);
  EXPECT_TRUE(may(a).HetHan.has_value());
}

TEST_F(HetHanSoDangKy, DatesAreSetClearedAndSavedOnlyForAKnownClient) {
  std::string id = them("a", nullptr);
  std::string khongHan = json();
  EXPECT_EQ(khongHan.find("het_han"), std::string::npos);

  KetQua<MayKhach> kq = datHetHan(so, id, td("2030-01-02T03:04:00+07:00"));
  ASSERT_FALSE(kq.loi);
  EXPECT_EQ(kq.giaTri.HetHan->rfc3339(), "2030-01-02T03:04:00+07:00");
  // The line break directly after the date, without a comma, shows that het_han is the client's
  // last member here.
  EXPECT_NE(json().find("\"tao\": \"" + may(id).Tao.rfc3339() +
                        "\",\n      \"het_han\": \"2030-01-02T03:04:00+07:00\"\n"),
            std::string::npos)
      << json();

  kq = datHetHan(so, id, std::nullopt);
  ASSERT_FALSE(kq.loi);
  EXPECT_FALSE(kq.giaTri.HetHan.has_value());
  // Compares the whole file, so clearing a date may not leave a null or an empty member behind.
  EXPECT_EQ(json(), khongHan) << "clearing gives back the file without the member";

  kq = datHetHan(so, "khong-co", td("2030-01-01T00:00:00Z"));
  ASSERT_TRUE(kq.loi);
  EXPECT_EQ(kq.loi.text(), "khong thay may khach");
  EXPECT_EQ(json(), khongHan);
}

TEST_F(HetHanSoDangKy, AnExpiredClientIsUnlockedOnlyAfterItsDateMoves) {
  std::string id = them("a", "2020-01-01T00:00:00Z");
  std::string tuongLai = them("b", "2999-01-01T00:00:00Z");
  // Locking is always allowed, and so is enabling one that is still enabled.
  ASSERT_FALSE(datBat(so, id, true));
  // The call before this one succeeds although the date has long passed: the refusal concerns
  // opening a locked client, not confirming one that is open. This call now locks it, so the next
  // attempt is a real unlock.
  ASSERT_FALSE(datBat(so, id, false));
  std::string truoc = json();
  Loi loi = datBat(so, id, true);
  ASSERT_TRUE(loi);
  EXPECT_EQ(loi.text(), "may khach da het han, hay doi ngay het han truoc khi mo khoa");
  EXPECT_FALSE(may(id).Bat);
  // The refusal happens before anything is saved, so the file keeps its bytes.
  EXPECT_EQ(json(), truoc);

  // Moving the date does not unlock the client; that takes the separate call that follows.
  ASSERT_FALSE(datHetHan(so, id, td("2999-01-01T00:00:00Z")).loi);
  EXPECT_FALSE(datBat(so, id, true));
  EXPECT_TRUE(may(id).Bat);

  ASSERT_FALSE(datBat(so, tuongLai, false));
  EXPECT_FALSE(datBat(so, tuongLai, true));
  ASSERT_FALSE(datBat(so, id, false));
  ASSERT_FALSE(datHetHan(so, id, std::nullopt).loi);
  EXPECT_FALSE(datBat(so, id, true)) << "no date: never expired";
}

TEST(DinhDangJsonHetHan, TheDateFollowsTaoAndIsReadBackOrLeftOut) {
  const std::string coHan =
      "{\n  \"peers\": [\n    {\n      \"id\": \"a\",\n      \"ten\": \"A\",\n"
      "      \"ghi_chu\": \"\",\n      \"dia_chi_vpn\": \"10.0.0.2\",\n"
      "      \"khoa_rieng\": \"\",\n      \"khoa_cong\": \"\",\n      \"bat\": false,\n"
      "      \"tao\": \"2026-01-01T00:00:00Z\",\n"
      "      \"het_han\": \"2026-12-31T23:59:00.5+07:00\"\n    }\n  ]\n}";
  CauHinh ch;
  ASSERT_FALSE(giaiMaCauHinh(coHan, ch));
  ASSERT_EQ(ch.Peers.size(), 1u);
  ASSERT_TRUE(ch.Peers[0].HetHan.has_value());
  EXPECT_EQ(ch.Peers[0].HetHan->lechGiay, 7 * 3600);
  // Just the client's part is compared below, because the text above leaves out the other
  // top-level members and so is not the writer's full output.
  std::string ra = maHoaCauHinh(ch).giaTri;
  EXPECT_NE(ra.find("      \"tao\": \"2026-01-01T00:00:00Z\",\n"
                    "      \"het_han\": \"2026-12-31T23:59:00.5+07:00\"\n    }"),
            std::string::npos)
      << ra;

  // null, like a missing member, is no date; either way nothing is written.
  for (const char* f :
       {R"({"peers": [{"id": "a", "het_han": null}]})",
        R"({"peers": [{"id": "a", "HET_HAN": null}]})", R"({"peers": [{"id": "a"}]})"}) {
    // A null date counts as no date also when the key is in capitals, since keys are matched
    // without regard to case.
    CauHinh c;
    ASSERT_FALSE(giaiMaCauHinh(f, c)) << f;
    EXPECT_FALSE(c.Peers[0].HetHan.has_value()) << f;
    EXPECT_EQ(maHoaCauHinh(c).giaTri.find("het_han"), std::string::npos) << f;
  }
  // The last text is fine in the form but not in the file: a stored date must be complete, with
  // seconds and an offset, as there is no zone to ask when reading.
  for (const char* f : {R"({"peers": [{"het_han": "mai"}]})", R"({"peers": [{"het_han": 5}]})",
                        R"({"peers": [{"het_han": "2026-12-31T23:59"}]})"}) {
    CauHinh c;
    Loi loi = giaiMaCauHinh(f, c);
    ASSERT_TRUE(loi) << f;
    EXPECT_NE(loi.text().find("het_han"), std::string::npos) << loi.text();
  }
}

}  // namespace
