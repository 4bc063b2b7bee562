// Monthly quotas in the record: the form's field, the file's member (absent
// when unset, so old files keep their bytes), and the registry's side of the
// sweep: lock at the quota, unlock at a new month only when the quota alone
// locked it, and the refused unlock by hand.
#include "data/han_muc.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/may_khach.h"
#include "support/thu_muc_tam.h"

namespace {

// Follows a quota from typed text to a double, from there to bytes and to the shown figure, and
// through the JSON member and back. The registry tests then hand apHanMuc the bytes used per
// client, the month and the time as arguments, so a month can pass without waiting. A lock made by
// the sweep leaves its month in KhoaHanMuc, and that mark decides what a later sweep may undo.
// Each step in those tests builds on the state left by the one before, so their order matters.
constexpr int64_t kGiB = 1073741824;
// Nanoseconds in a second, to turn unixGiay() into the unit that apHanMuc and mt are given.
constexpr int64_t kGiay = 1000000000;

TEST(HanMucGb, ReadsPositiveDecimalsWithAPointOrAComma) {
  // Digits may be missing on one side of the point, as in ".5" and "2.", but not on both: a lone
  // "." is refused in the next test. Spaces around the figure are dropped, and leading zeros do
  // not matter.
  const struct {
    const char* vao;
    double ra;
  } bang[] = {
      {"50", 50},       {"0.5", 0.5}, {"0,5", 0.5}, {" 1.25 ", 1.25},      {"007", 7},
      {"1000000", 1e6}, {".5", 0.5},  {"2.", 2},    {"0.000000001", 1e-9}, {"123.45", 123.45},
  };
  for (const auto& c : bang) {
    KetQua<std::optional<double>> kq = docHanMucGb(c.vao);
    ASSERT_FALSE(kq.loi) << c.vao << ": " << kq.loi.text();
    ASSERT_TRUE(kq.giaTri.has_value()) << c.vao;
    // The nearest double, as a decimal reader gives it.
    EXPECT_EQ(*kq.giaTri, c.ra) << c.vao;
  }
  for (const char* trong : {"", "   "}) {
    // Blank input has an outcome of its own, no error and no value, so callers must look at both
    // before using the figure.
    KetQua<std::optional<double>> kq = docHanMucGb(trong);
    EXPECT_FALSE(kq.loi);
    EXPECT_FALSE(kq.giaTri.has_value()) << "blank is no quota";
  }
}

TEST(HanMucGb, RefusesWhatIsNotAPositiveQuotaNamingTheField) {
  // The limit itself is allowed: "1000000" is accepted above, while 1000000.5 and 1000001 are
  // refused here. Spaces are dropped at the ends but not inside, so "1 000" fails. Zero is refused
  // in every spelling, since having no quota is expressed by a blank field.
  const char* bang[] = {"0",           "0.0",   "0,000",     "-1",      "-0.5",
                        "+5",          "abc",   "1e3",       "NaN",     "inf",
                        "1.2.3",       "1,5.2", ".",         ",",       "5 GiB",
                        "1 000",       "0x10",  "1000000.5", "1000001", "99999999999999999999",
                        "\xEF\xBC\x95"};
  for (const char* vao : bang) {
    KetQua<std::optional<double>> kq = docHanMucGb(vao);
    ASSERT_TRUE(kq.loi) << vao;
    EXPECT_NE(kq.loi.text().find("han muc thang (GiB)"), std::string::npos) << kq.loi.text();
  }
  // NaN compares false with every number, so a check that merely asks whether the value is too low
  // or too high would let it through.
  EXPECT_TRUE(kiemTraHanMucGb(std::nan("")));
  EXPECT_TRUE(kiemTraHanMucGb(-1e-300));
  EXPECT_TRUE(kiemTraHanMucGb(1e300));
  EXPECT_FALSE(kiemTraHanMucGb(1e-300)) << "any positive figure is a quota";
}

TEST(HanMucGb, BytesAndTheShownFigure) {
  EXPECT_EQ(byteHanMuc(1), kGiB);
  EXPECT_EQ(byteHanMuc(0.5), kGiB / 2);
  // The product is about 1.07e15, which fits an int64_t and stays below 2^53, so it is exact in a
  // double as well.
  EXPECT_EQ(byteHanMuc(1e6), 1000000 * kGiB);
  EXPECT_EQ(hienThiHanMuc(50), "50");
  EXPECT_EQ(hienThiHanMuc(0.5), "0,5");
  EXPECT_EQ(hienThiHanMuc(123.45), "123,45");
  // What the page shows reads back as the same quota.
  EXPECT_EQ(hienThiHanMuc(1e-9), "0,000000001") << "never an exponent";
  EXPECT_EQ(hienThiHanMuc(1e6), "1000000");
  // The comparison below is exact, so the shown text must carry enough digits to give the same
  // double. A figure rounded for display would fail on 999999.999 or 0.000123.
  for (double gb : {0.1, 0.5, 1.25, 50.0, 999999.999, 1e-9, 0.000123}) {
    EXPECT_EQ(*docHanMucGb(hienThiHanMuc(gb)).giaTri, gb) << gb;
  }
}

// Builds a record with one client from JSON. The argument is pasted in after the last member, so
// it must be empty or start with a comma. The check is an EXPECT because ASSERT cannot be used in
// a function that returns a value.
CauHinh mot(const std::string& thanhVienThem) {
  CauHinh ch;
  std::string f = R"({"peers": [{"id": "a", "bat": true, "tao": "2026-01-01T00:00:00Z")" +
                  thanhVienThem + "}]}";
  EXPECT_FALSE(giaiMaCauHinh(f, ch)) << f;
  return ch;
}

TEST(HanMucTrongFile, WrittenAfterTheExpiryDateAndReadBack) {
  CauHinh ch = mot(R"(, "het_han": "2027-01-01T00:00:00Z", "han_muc_gb": 0.5,
                      "khoa_han_muc": "2026-12")");
  ASSERT_EQ(ch.Peers.size(), 1u);
  EXPECT_EQ(ch.Peers[0].HanMucGb, 0.5);
  EXPECT_EQ(ch.Peers[0].KhoaHanMuc, "2026-12");
  std::string s = maHoaCauHinh(ch).giaTri;
  // The pattern ends with the client's closing brace, so it fixes the order of the three members
  // and shows that nothing follows them.
  EXPECT_NE(s.find("      \"het_han\": \"2027-01-01T00:00:00Z\",\n"
                   "      \"han_muc_gb\": 0.5,\n"
                   "      \"khoa_han_muc\": \"2026-12\"\n"
                   "    }"),
            std::string::npos)
      << s;
  CauHinh lai;
  ASSERT_FALSE(giaiMaCauHinh(s, lai));
  EXPECT_EQ(maHoaCauHinh(lai).giaTri, s);

  // Without them a file keeps its bytes: no member appears.
  CauHinh cu = mot("");
  std::string sCu = maHoaCauHinh(cu).giaTri;
  EXPECT_EQ(sCu.find("han_muc"), std::string::npos);
  // With no optional member the brace comes straight after tao, without a comma. This is the
  // layout of files that have no quota.
  EXPECT_NE(sCu.find("\"tao\": \"2026-01-01T00:00:00Z\"\n    }"), std::string::npos) << sCu;
}

TEST(HanMucTrongFile, BadValuesAreRefusedNamingTheMember) {
  const char* bang[] = {R"(, "han_muc_gb": 0)",     R"(, "han_muc_gb": -1)",
                        R"(, "han_muc_gb": 1e300)", R"(, "han_muc_gb": "50")",
                        R"(, "han_muc_gb": true)",  R"(, "han_muc_gb": [1])",
                        R"(, "khoa_han_muc": 1)"};
  for (const char* them : bang) {
    CauHinh ch;
    std::string f = std::string(R"({"peers": [{"id": "a")") + them + "}]}";
    Loi loi = giaiMaCauHinh(f, ch);
    ASSERT_TRUE(loi) << f;
    // The expected name follows from the pasted text: a row that contains "khoa" must be reported
    // as khoa_han_muc, the others as han_muc_gb.
    EXPECT_NE(loi.text().find(std::string(them).find("khoa") != std::string::npos ? "khoa_han_muc"
                                                                                  : "han_muc_gb"),
              std::string::npos)
        << loi.text();
  }
  // A whole number is a quota as well; null is none.
  EXPECT_EQ(mot(R"(, "han_muc_gb": 50)").Peers[0].HanMucGb, 50.0);
  EXPECT_FALSE(mot(R"(, "han_muc_gb": null)").Peers[0].HanMucGb.has_value());
}

// The hand-written client list against the library's own layout, for every
// combination of the optional members.
TEST(HanMucTrongFile, TheClientListHasTheLibrarysBytes) {
  using json = nlohmann::ordered_json;
  const std::optional<double> hanMuc[] = {std::nullopt, 0.5, 50.0, 0.1, 1e6, 1e-9};
  for (const std::optional<double>& gb : hanMuc) {
    for (bool coHan : {false, true}) {
      for (const char* khoa : {"", "2026-12"}) {
        CauHinh ch = mot("");
        MayKhach& m = ch.Peers[0];
        if (coHan) m.HetHan = ThoiDiem::docRfc3339("2030-01-02T03:04:05Z").giaTri;
        m.HanMucGb = gb;
        m.KhoaHanMuc = khoa;
        // The top-level members and the client's text members are taken from the writer's own
        // output, so they are not checked independently here. What this test pins is bat, tao and
        // the optional members, which are built from the record below.
        json j = json::parse(maHoaCauHinh(ch).giaTri);
        json o = json::object();
        for (const char* k : {"id", "ten", "ghi_chu", "dia_chi_vpn", "khoa_rieng", "khoa_cong"}) {
          o[k] = j["peers"][0][k];
        }
        o["bat"] = m.Bat;
        o["tao"] = m.Tao.rfc3339();
        if (m.HetHan) o["het_han"] = m.HetHan->rfc3339();
        // Stored as a double, so the library prints 50.0 with its ".0", and the hand-written list
        // has to do the same.
        if (gb) o["han_muc_gb"] = *gb;
        if (*khoa) o["khoa_han_muc"] = khoa;
        json mong = j;
        // Assigning to a key that exists keeps its place in an ordered tree, so peers stays where
        // the writer put it.
        mong["peers"] = json::array({o});
        EXPECT_EQ(maHoaCauHinh(ch).giaTri, mong.dump(2))
            << (gb ? *gb : -1) << " han=" << coHan << " khoa=" << khoa;
      }
    }
  }
}

// Each test gets its own data folder and a newly loaded registry. The tests change clients through
// so and look at the result in cfg, the record behind it.
class HanMucSo : public kiem_thu::ThuMucDuLieuTam {
 protected:
  void SetUp() override {
    ThuMucDuLieuTam::SetUp();
    // A fatal failure inside napMoi() would end just that function. The macro ends SetUp as well.
    ASSERT_NO_FATAL_FAILURE(napMoi());
    mt.datUnixNano(bayGio);
  }
  std::string them(const std::string& ten, std::optional<double> gb) {
    KetQua<MayKhach> m = themMayKhach(so, ten, "", std::nullopt, gb);
    EXPECT_FALSE(m.loi) << m.loi.text();
    return m.giaTri.Id;
  }
  // Looks the client up anew on each call and dereferences the result unchecked, so the id must
  // exist. The reference is into the live record: writing through it changes the client without a
  // save.
  MayKhach& may(const std::string& id) { return *timMayKhach(cfg, id); }

  // 03:00 UTC on 15 December. As a member initializer it is ready before SetUp runs, which passes
  // it to mt.
  int64_t bayGio = ThoiDiem::docRfc3339("2026-12-15T10:00:00+07:00").giaTri.unixGiay() * kGiay;
};

TEST_F(HanMucSo, LocksWhenTheMonthsBytesReachTheQuotaAndMarksTheMonth) {
  std::string a = them("A", 1), b = them("B", 1), c = them("C", std::nullopt);
  // The three clients are one byte under the quota, exactly at it, and far beyond but without a
  // quota. Reaching the figure is enough to lock.
  KetQua<DoiHanMuc> kq =
      apHanMuc(so, {{a, kGiB - 1}, {b, kGiB}, {c, 1000 * kGiB}}, "2026-12", bayGio);
  ASSERT_FALSE(kq.loi);
  ASSERT_EQ(kq.giaTri.daKhoa.size(), 1u);
  EXPECT_EQ(kq.giaTri.daKhoa[0].Id, b);
  EXPECT_TRUE(may(a).Bat) << "one byte under its quota";
  EXPECT_FALSE(may(b).Bat);
  EXPECT_EQ(may(b).KhoaHanMuc, "2026-12");
  EXPECT_TRUE(may(c).Bat) << "no quota, no lock";
  // Saved: the file holds the lock and its mark.
  CauHinh file;
  // The local variable named file hides the fixture's method of that name, hence this->.
  ASSERT_FALSE(giaiMaCauHinh(kiem_thu::docHet(this->file("rededo.json")), file));
  EXPECT_EQ(timMayKhach(file, b)->KhoaHanMuc, "2026-12");
  // The same figures again change nothing and save nothing.
  kiem_thu::ghiHet(this->file("rededo.json"), "dau vet");
  // The file was just overwritten with a marker that any save would replace. The locked client is
  // still at its quota, but it is not reported a second time.
  kq = apHanMuc(so, {{a, kGiB - 1}, {b, kGiB}}, "2026-12", bayGio);
  EXPECT_TRUE(kq.giaTri.daKhoa.empty() && kq.giaTri.daMo.empty());
  EXPECT_EQ(kiem_thu::docHet(this->file("rededo.json")), "dau vet");
}

TEST_F(HanMucSo, ANewMonthUnlocksOnlyWhatTheQuotaAloneLocked) {
  std::string chiHanMuc = them("Chi han muc", 1), tay = them("Khoa tay", 1),
              hetHan = them("Het han", 1), khoaTruoc = them("Khoa tu truoc", 1);
  // Locked by hand before the sweep, so the sweep must neither report it nor put its mark on it.
  // Otherwise the new month would unlock a client that somebody locked on purpose.
  ASSERT_FALSE(datBat(so, khoaTruoc, false));
  std::map<std::string, int64_t> dung = {
      {chiHanMuc, kGiB}, {tay, kGiB}, {hetHan, kGiB}, {khoaTruoc, kGiB}};
  KetQua<DoiHanMuc> kq = apHanMuc(so, dung, "2026-12", bayGio);
  ASSERT_EQ(kq.giaTri.daKhoa.size(), 3u) << "a client locked already is not the quota's";
  EXPECT_TRUE(may(khoaTruoc).KhoaHanMuc.empty());
  // Locked by hand since: the mark goes, the month no longer unlocks it.
  ASSERT_FALSE(datBat(so, tay, false));
  EXPECT_TRUE(may(tay).KhoaHanMuc.empty());
  // Its date passed meanwhile.
  may(hetHan).HetHan = ThoiDiem::docRfc3339("2026-12-20T00:00:00+07:00").giaTri;

  // Still December: nothing unlocks, whatever the figures.
  kq = apHanMuc(so, {}, "2026-12", bayGio);
  // The mark names the month passed in, so the lock holds even though the empty map reports no
  // bytes used at all.
  EXPECT_TRUE(kq.giaTri.daMo.empty());
  EXPECT_FALSE(may(chiHanMuc).Bat);

  // In UTC this instant is still 31 December, 17:00. The month is passed separately as "2027-01",
  // in line with local time.
  int64_t thangGieng = ThoiDiem::docRfc3339("2027-01-01T00:00:00+07:00").giaTri.unixGiay() * kGiay;
  kq = apHanMuc(so, {}, "2027-01", thangGieng);
  ASSERT_FALSE(kq.loi);
  ASSERT_EQ(kq.giaTri.daMo.size(), 1u);
  EXPECT_EQ(kq.giaTri.daMo[0].Id, chiHanMuc);
  EXPECT_TRUE(may(chiHanMuc).Bat);
  EXPECT_TRUE(may(chiHanMuc).KhoaHanMuc.empty());
  EXPECT_FALSE(may(tay).Bat);
  EXPECT_FALSE(may(khoaTruoc).Bat);
  EXPECT_FALSE(may(hetHan).Bat) << "expired: it stays locked, by its date now";
  // The mark goes although the client stays locked. From here on its expiry date is what keeps it
  // shut.
  EXPECT_TRUE(may(hetHan).KhoaHanMuc.empty());
}

TEST_F(HanMucSo, UnlockingByHandOverTheQuotaIsRefusedUntilItRisesOrGoes) {
  std::string a = them("Cong ty A", 2);
  ASSERT_FALSE(apHanMuc(so, {{a, 2 * kGiB}}, "2026-12", bayGio).loi);
  ASSERT_FALSE(may(a).Bat);

  // The last argument is the number of bytes used this month. It equals the quota, and as in the
  // sweep, equal counts as used up.
  Loi loi = datBat(so, a, true, 2 * kGiB);
  ASSERT_TRUE(loi);
  EXPECT_EQ(loi.text(),
            "may khach da dung het han muc thang nay (2 GiB), hay nang hoac bo han muc truoc khi "
            "mo khoa");
  EXPECT_FALSE(may(a).Bat);
  EXPECT_EQ(may(a).KhoaHanMuc, "2026-12") << "a refused unlock keeps the mark";

  ASSERT_FALSE(datHanMuc(so, a, 2.5).loi);
  EXPECT_FALSE(may(a).Bat) << "raising the quota does not unlock by itself";
  // The same 2 GiB are now below the raised quota of 2.5 GiB, so the unlock goes through and
  // clears the mark.
  ASSERT_FALSE(datBat(so, a, true, 2 * kGiB));
  EXPECT_TRUE(may(a).Bat);
  EXPECT_TRUE(may(a).KhoaHanMuc.empty());

  // Removing the quota allows it too.
  std::string b = them("Cong ty B", 1);
  ASSERT_FALSE(apHanMuc(so, {{b, kGiB}}, "2026-12", bayGio).loi);
  ASSERT_TRUE(datBat(so, b, true, kGiB));
  ASSERT_FALSE(datHanMuc(so, b, std::nullopt).loi);
  EXPECT_FALSE(datBat(so, b, true, kGiB));
  EXPECT_FALSE(cfg.Peers.back().HanMucGb.has_value());
}

TEST_F(HanMucSo, AddingAndSettingRefuseBadQuotas) {
  EXPECT_TRUE(themMayKhach(so, "X", "", std::nullopt, 0.0).loi);
  EXPECT_TRUE(themMayKhach(so, "X", "", std::nullopt, std::nan("")).loi);
  // A refused quota must stop the whole addition, not add the client without one.
  EXPECT_TRUE(cfg.Peers.empty());
  std::string a = them("A", 3);
  EXPECT_EQ(may(a).HanMucGb, 3.0);
  EXPECT_TRUE(datHanMuc(so, a, -1.0).loi);
  EXPECT_EQ(may(a).HanMucGb, 3.0);
  EXPECT_TRUE(datHanMuc(so, "khong-co", 1.0).loi);
}

}  // namespace
