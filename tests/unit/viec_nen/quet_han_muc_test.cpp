// The quotas in the sweep, on a clock and a zone the test sets (seven hours
// east of UTC) and a history the test fills: the month asked about, the
// lock at the quota with its log line and event, the apply retried until it
// succeeds, and the unlock at the first second of the next local month.
#include "viec_nen/quet_han_muc.h"

#include <gtest/gtest.h>

#include "data/may_khach.h"
#include "support/lich_su_gia.h"
#include "support/thu_muc_tam.h"
#include "viec_nen/quet_het_han.h"
#include "wg/cho_ap_dung.h"

namespace {

constexpr int64_t kGiay = 1000000000;
constexpr int64_t kGiB = 1073741824;

// Drops any fraction of a second, so a test that needs one adds `nano` itself. A text that does
// not parse is not reported here.
int64_t giay(const char* s) { return ThoiDiem::docRfc3339(s).giaTri.unixGiay(); }

// A test sets the clock with `luc`, puts the month's bytes in `lichSu` and calls `quet`. Locks and
// marks then show in `cfg`, applies in `soLanApDung`, and clients still awaiting a successful
// apply in `cho`.
class QuetHanMuc : public kiem_thu::ThuMucDuLieuTam {
 protected:
  void SetUp() override {
    ThuMucDuLieuTam::SetUp();
    ASSERT_NO_FATAL_FAILURE(napMoi());
    mt.xoaNhatKy();
    mt.datLechGiay(7 * 3600);
    ad.choApDung = &cho;
    // Captures `this`, so `loiApDung` is read at each call: a test can make one sweep's apply fail
    // and the next succeed.
    ad.apDung = [this]() -> KetQua<std::string> {
      ++soLanApDung;
      return {"Da cap nhat", loiApDung};
    };
  }
  // No expiry date is given, so in these tests a lock can only come from the quota.
  std::string them(const std::string& ten, double gb) {
    KetQua<MayKhach> m = themMayKhach(so, ten, "", std::nullopt, gb);
    EXPECT_FALSE(m.loi);
    return m.giaTri.Id;
  }
  void luc(const char* rfc) { mt.datUnixNano(giay(rfc) * kGiay); }
  KetQua<size_t> quet() { return viec_nen::quetHetHan(mt, so, ad, &lichSu); }
  // The id must be of a client in `cfg`: the result of the lookup is dereferenced unchecked.
  bool bat(const std::string& id) { return timMayKhach(cfg, id)->Bat; }

  kiem_thu::LichSuGia lichSu;
  MayChoApDung cho;
  viec_nen::ApDungQuet ad;
  int soLanApDung = 0;
  Loi loiApDung;
};

// Local midnight, not UTC midnight, starts the month: 17:00Z on 30 November is 00:00 on 1 December
// here, and a millisecond before it still belongs to November.
TEST_F(QuetHanMuc, AsksForTheLocalMonthAtItsLastAndFirstSeconds) {
  const struct {
    const char* luc;
    const char* dauThang;
  } bang[] = {
      {"2026-12-31T23:59:59+07:00", "2026-12-01T00:00:00+07:00"},
      {"2027-01-01T00:00:00+07:00", "2027-01-01T00:00:00+07:00"},
      // Still November in UTC, December here.
      {"2026-11-30T17:00:00Z", "2026-12-01T00:00:00+07:00"},
      {"2026-11-30T16:59:59.999Z", "2026-11-01T00:00:00+07:00"},
  };
  // Without an enabled client that has a quota, the sweep would not ask the history at all.
  them("Cong ty A", 1);
  for (const auto& c : bang) {
    mt.datUnixNano(ThoiDiem::docRfc3339(c.luc).giaTri.unixGiay() * kGiay +
                   ThoiDiem::docRfc3339(c.luc).giaTri.nano);
    quet();
    EXPECT_EQ(lichSu.tuDauThang.load(), giay(c.dauThang)) << c.luc;
  }
}

// Here `tuDauThang` at 0 means the history was not asked. At first A is enabled without a quota,
// and B has a quota but is off without a mark, so neither gives a reason to ask.
TEST_F(QuetHanMuc, ReadsTheMonthsBytesOnlyWhileAQuotaCanLockOrAMarkUnlock) {
  std::string a = them("Khong han muc", 1);
  { timMayKhach(cfg, a)->HanMucGb.reset(); }
  std::string b = them("Da khoa", 1);
  { timMayKhach(cfg, b)->Bat = false; }
  luc("2026-12-10T12:00:00+07:00");
  quet();
  EXPECT_EQ(lichSu.tuDauThang.load(), 0) << "no enabled client has a quota";

  { timMayKhach(cfg, b)->KhoaHanMuc = "2026-11"; }
  quet();
  EXPECT_EQ(lichSu.tuDauThang.load(), giay("2026-12-01T00:00:00+07:00")) << "last month's mark";
  EXPECT_TRUE(bat(b));

  // Back to 0, or the month left by the previous sweep would look like a new question. B is
  // enabled again by now, so its quota has to go too.
  lichSu.tuDauThang = 0;
  { timMayKhach(cfg, b)->HanMucGb.reset(); }
  quet();
  EXPECT_EQ(lichSu.tuDauThang.load(), 0);
  { timMayKhach(cfg, a)->HanMucGb = 1; }
  quet();
  EXPECT_NE(lichSu.tuDauThang.load(), 0) << "an enabled client with a quota";
  EXPECT_EQ(soLanApDung, 1) << "only the unlock applied";
}

TEST_F(QuetHanMuc, LocksAtTheQuotaLogsAppliesAndUnlocksAtTheNextMonth) {
  std::string a = them("Cong ty A", 1), b = them("Cong ty B", 1);
  luc("2026-12-31T23:59:59+07:00");
  // A's halves add up to 1073741824 bytes, exactly 1 GiB, and reaching the quota is enough to
  // lock. B stands at 1073741823.
  lichSu.tongThang = {{a, {kGiB / 2, kGiB / 2}}, {b, {kGiB / 2, kGiB / 2 - 1}}};
  KetQua<size_t> kq = quet();
  EXPECT_EQ(kq.giaTri, 1u);
  EXPECT_FALSE(bat(a)) << "received plus sent reach the quota";
  EXPECT_TRUE(bat(b)) << "one byte short";
  EXPECT_EQ(soLanApDung, 1);
  std::vector<std::string> dong = mt.dongNhatKy();
  ASSERT_EQ(dong.size(), 2u);
  EXPECT_EQ(dong[0],
            "Het han muc thang, da khoa may khach: \"Cong ty A\" id=" + a + " han muc 1 GiB");
  EXPECT_EQ(dong[1], "Ap dung sau han muc thang: Da cap nhat");
  std::vector<lich_su::SuKien> sk = lichSu.daGhi();
  ASSERT_EQ(sk.size(), 2u);
  EXPECT_EQ(sk[0].idMay, a);
  EXPECT_TRUE(sk[0].taiKhoan.empty()) << "the program acted";

  // Still the same month a second later in UTC terms: nothing more.
  quet();
  EXPECT_EQ(soLanApDung, 1);

  // The first second of January, local time: the month's figures start anew.
  luc("2027-01-01T00:00:00+07:00");
  // The totals are the test's own, so it empties them for January; A would otherwise still stand
  // at its quota.
  lichSu.tongThang.clear();
  // The result counts locks only: this sweep unlocks A and applies, yet returns 0.
  EXPECT_EQ(quet().giaTri, 0u);
  EXPECT_TRUE(bat(a));
  EXPECT_TRUE(timMayKhach(cfg, a)->KhoaHanMuc.empty());
  EXPECT_EQ(soLanApDung, 2);
  dong = mt.dongNhatKy();
  ASSERT_EQ(dong.size(), 4u);
  EXPECT_EQ(dong[2], "Thang moi, da mo khoa may khach het han muc: \"Cong ty A\" id=" + a);
}

TEST_F(QuetHanMuc, AFailedApplyAfterAQuotaLockIsTriedAgainUntilItSucceeds) {
  std::string a = them("A", 0.5);
  luc("2026-12-10T12:00:00+07:00");
  lichSu.tongThang = {{a, {kGiB, 0}}};
  loiApDung = Loi("syncconf loi");
  quet();
  EXPECT_FALSE(bat(a));
  EXPECT_TRUE(cho.co(a));
  quet();
  // A is already off, so the second sweep locks nothing; its entry in `cho` alone brings the apply
  // back.
  EXPECT_EQ(soLanApDung, 2) << "nothing new, yet the tunnel still holds it";
  loiApDung = Loi();
  quet();
  EXPECT_EQ(soLanApDung, 3);
  EXPECT_TRUE(cho.trong());
  quet();
  EXPECT_EQ(soLanApDung, 3);
}

// The unlock needs only the mark and the clock: "2026-12" holds through the last second of
// December and is over a second later.
TEST_F(QuetHanMuc, WithoutAHistoryNothingIsLockedButANewMonthStillUnlocks) {
  std::string a = them("A", 1);
  { timMayKhach(cfg, a)->Bat = false; }
  { timMayKhach(cfg, a)->KhoaHanMuc = "2026-12"; }
  luc("2026-12-31T23:59:59+07:00");
  EXPECT_EQ(viec_nen::quetHetHan(mt, so, ad).giaTri, 0u);
  EXPECT_FALSE(bat(a));
  luc("2027-01-01T00:00:00+07:00");
  viec_nen::quetHetHan(mt, so, ad);
  EXPECT_TRUE(bat(a));
}

}  // namespace
