// The expiry sweep on a clock the test sets: nothing expires early,
// everything past its date is locked, one apply per sweep, a failed save
// changes nothing; and its log lines.
#include "viec_nen/quet_het_han.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "data/het_han.h"
#include "data/may_khach.h"
#include "support/lich_su_gia.h"
#include "support/thu_muc_tam.h"

namespace {

constexpr int64_t kGiay = 1000000000;

int64_t nano(const char* s) {
  ThoiDiem t = ThoiDiem::docRfc3339(s).giaTri;
  return t.unixGiay() * kGiay + t.nano;
}

class QuetHetHan : public kiem_thu::ThuMucDuLieuTam {
 protected:
  void SetUp() override {
    ThuMucDuLieuTam::SetUp();
    ASSERT_NO_FATAL_FAILURE(napMoi());
    mt.xoaNhatKy();
    ad.apDung = [this]() -> KetQua<std::string> {
      ++soLanApDung;
      // The apply sees every lock of the sweep already made.
      for (const MayKhach& m : cfg.Peers) batKhiApDung.push_back(m.Bat);
      return {"Da cap nhat", loiApDung};
    };
  }
  std::string them(const std::string& ten, const char* hetHan) {
    KetQua<MayKhach> m = themMayKhach(so, ten, "", ThoiDiem::docRfc3339(hetHan).giaTri);
    EXPECT_FALSE(m.loi);
    return m.giaTri.Id;
  }
  bool bat(const std::string& id) { return timMayKhach(cfg, id)->Bat; }
  // Without the "YYYY/MM/DD HH:MM:SS " stamp.
  std::vector<std::string> dongNhatKy() const { return mt.dongNhatKy(); }

  viec_nen::ApDungQuet ad;
  int soLanApDung = 0;
  std::vector<bool> batKhiApDung;
  Loi loiApDung;
};

TEST_F(QuetHetHan, LocksOnlyWhatHasPassedWithOneApplyForAllOfThem) {
  std::string a = them("Cong ty A", "2026-06-01T12:00:00+07:00");
  std::string b = them("Cong ty B", "2026-06-01T05:00:00Z");  // the same instant
  std::string c = them("Cong ty C", "2026-06-01T12:00:01+07:00");
  std::string d = them("Khong han", "2999-01-01T00:00:00Z");
  { timMayKhach(cfg, d)->HetHan.reset(); }

  mt.datUnixNano(nano("2026-06-01T11:59:59.999999999+07:00"));
  KetQua<size_t> kq = viec_nen::quetHetHan(mt, so, ad);
  EXPECT_FALSE(kq.loi);
  EXPECT_EQ(kq.giaTri, 0u);
  EXPECT_EQ(soLanApDung, 0) << "nothing locked, nothing applied";
  EXPECT_TRUE(bat(a) && bat(b) && bat(c) && bat(d));
  EXPECT_TRUE(dongNhatKy().empty());

  mt.datUnixNano(nano("2026-06-01T12:00:00+07:00"));
  kiem_thu::LichSuGia lichSu;
  kq = viec_nen::quetHetHan(mt, so, ad, &lichSu);
  EXPECT_EQ(kq.giaTri, 2u);
  EXPECT_EQ(soLanApDung, 1);
  EXPECT_EQ(batKhiApDung, (std::vector<bool>{false, false, true, true}));
  EXPECT_FALSE(bat(a));
  EXPECT_FALSE(bat(b));
  EXPECT_TRUE(bat(c));
  EXPECT_EQ(dongNhatKy(), (std::vector<std::string>{
                              "Het han, da khoa may khach: \"Cong ty A\" id=" + a,
                              "Het han, da khoa may khach: \"Cong ty B\" id=" + b,
                              "Ap dung sau het han: Da cap nhat",
                          }));
  // The program acted, not an account: its events name none.
  std::vector<lich_su::SuKien> sk = lichSu.daGhi();
  ASSERT_EQ(sk.size(), 3u);
  EXPECT_EQ(sk[0].viec, "Het han, da khoa may khach");
  EXPECT_EQ(sk[0].idMay, a);
  EXPECT_EQ(sk[2].ketQua, "Da cap nhat");
  for (const lich_su::SuKien& e : sk) EXPECT_TRUE(e.taiKhoan.empty() && e.diaChi.empty());

  // Already locked: the next sweep at the same time does nothing.
  EXPECT_EQ(viec_nen::quetHetHan(mt, so, ad).giaTri, 0u);
  EXPECT_EQ(soLanApDung, 1);

  mt.datUnixNano(nano("2200-01-01T00:00:00Z"));
  loiApDung = Loi("syncconf loi: hong\nhai dong");
  EXPECT_EQ(viec_nen::quetHetHan(mt, so, ad).giaTri, 1u);
  EXPECT_EQ(soLanApDung, 2);
  EXPECT_FALSE(bat(c));
  EXPECT_TRUE(bat(d)) << "a client without a date never expires";
  std::vector<std::string> dong = dongNhatKy();
  ASSERT_EQ(dong.size(), 5u);
  EXPECT_EQ(dong[4], "Ap dung sau het han loi: syncconf loi: hong hai dong");
}

TEST_F(QuetHetHan, AFailedSaveLocksNothingAndIsTriedAgain) {
  std::string a = them("A", "2026-06-01T00:00:00Z");
  std::string b = them("B", "2026-06-02T00:00:00Z");
  hongLuu();
  mt.datUnixNano(nano("2026-07-01T00:00:00Z"));
  KetQua<size_t> kq = viec_nen::quetHetHan(mt, so, ad);
  EXPECT_TRUE(kq.loi);
  EXPECT_EQ(kq.giaTri, 0u);
  EXPECT_TRUE(bat(a));
  EXPECT_TRUE(bat(b));
  EXPECT_EQ(soLanApDung, 0);
  std::vector<std::string> dong = dongNhatKy();
  ASSERT_EQ(dong.size(), 1u);
  EXPECT_EQ(dong[0].rfind("Khoa may het han loi: ", 0), 0u) << dong[0];

  hetHong();
  EXPECT_EQ(viec_nen::quetHetHan(mt, so, ad).giaTri, 2u);
  EXPECT_EQ(soLanApDung, 1);
  CauHinh doc;
  ASSERT_FALSE(giaiMaCauHinh(kiem_thu::docHet(so.duongDanFile()), doc));
  for (const MayKhach& m : doc.Peers) EXPECT_FALSE(m.Bat) << m.Ten;
}

// A lock whose apply failed leaves the client in the tunnel: every sweep
// applies again until one succeeds, and the client is listed until then.
TEST_F(QuetHetHan, AFailedApplyIsTriedAgainAtEverySweepUntilItSucceeds) {
  MayChoApDung cho;
  ad.choApDung = &cho;
  std::string a = them("A", "2026-06-01T00:00:00Z");
  mt.datUnixNano(nano("2026-07-01T00:00:00Z"));
  loiApDung = Loi("syncconf loi: exit status 1 - x");
  EXPECT_EQ(viec_nen::quetHetHan(mt, so, ad).giaTri, 1u);
  EXPECT_EQ(soLanApDung, 1);
  EXPECT_TRUE(cho.co(a));

  // Nothing new is locked, yet the tunnel still holds A.
  EXPECT_EQ(viec_nen::quetHetHan(mt, so, ad).giaTri, 0u);
  EXPECT_EQ(soLanApDung, 2);
  EXPECT_TRUE(cho.co(a));

  loiApDung = Loi();
  EXPECT_EQ(viec_nen::quetHetHan(mt, so, ad).giaTri, 0u);
  EXPECT_EQ(soLanApDung, 3);
  EXPECT_TRUE(cho.trong());

  // Applied: the sweeps are quiet again.
  EXPECT_EQ(viec_nen::quetHetHan(mt, so, ad).giaTri, 0u);
  EXPECT_EQ(soLanApDung, 3);
  std::vector<std::string> dong = dongNhatKy();
  ASSERT_EQ(dong.size(), 4u);
  EXPECT_EQ(dong[1], "Ap dung sau het han loi: syncconf loi: exit status 1 - x");
  EXPECT_EQ(dong[2], "Ap dung sau het han loi: syncconf loi: exit status 1 - x");
  EXPECT_EQ(dong[3], "Ap dung sau het han: Da cap nhat");
}

TEST_F(QuetHetHan, ANameCannotForgeLogLines) {
  std::string a = them("A", "2026-06-01T00:00:00Z");
  { timMayKhach(cfg, a)->Ten = "A\n2026/01/01 00:00:00 Dang nhap thanh cong"; }
  mt.datUnixNano(nano("2026-07-01T00:00:00Z"));
  EXPECT_EQ(viec_nen::quetHetHan(mt, so, ad).giaTri, 1u);
  std::vector<std::string> dong = dongNhatKy();
  ASSERT_EQ(dong.size(), 2u);
  EXPECT_EQ(dong[0],
            "Het han, da khoa may khach: \"A 2026/01/01 00:00:00 Dang nhap thanh cong\" id=" + a);
}

// The fake clock, counting how often a sweep reads it (once per sweep).
class DongHoDem : public kiem_thu::MoiTruongGia {
 public:
  int64_t unixNanoBayGio() override {
    ++lan;
    return MoiTruongGia::unixNanoBayGio();
  }
  std::atomic<int> lan{0};
};

TEST_F(QuetHetHan, TheTaskSweepsAtOnceAndStopsWithItsOwner) {
  std::string a = them("A", "2026-06-01T00:00:00Z");
  DongHoDem dem;
  dem.datUnixNano(nano("2026-07-01T00:00:00Z"));
  std::atomic<int>& lan = dem.lan;
  {
    viec_nen::ChayQuetHetHan chay(dem, so, ad);
    for (int i = 0; i < 500 && bat(a); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(bat(a)) << "the first sweep does not wait for the period";
  }
  // Stopped: no sweep runs after its owner is gone.
  int sau = lan.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(lan.load(), sau);
  EXPECT_EQ(sau, 1) << "one sweep within the first period";
}

// After the first sweep the task sweeps again every period: a date that
// passes while it runs is acted on without a restart.
TEST_F(QuetHetHan, TheTaskSweepsAgainEveryPeriod) {
  std::string a = them("A", "2026-06-01T00:00:00Z");
  std::string b = them("B", "2026-08-01T00:00:00Z");
  DongHoDem dem;
  dem.datUnixNano(nano("2026-07-01T00:00:00Z"));
  viec_nen::ChayQuetHetHan chay(dem, so, ad, std::chrono::milliseconds(20));
  for (int i = 0; i < 500 && bat(a); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(bat(a));
  EXPECT_TRUE(bat(b));
  dem.datUnixNano(nano("2026-09-01T00:00:00Z"));
  for (int i = 0; i < 500 && bat(b); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(bat(b)) << "a later sweep locks what passed since the first";
  EXPECT_GE(dem.lan.load(), 2);
}

}  // namespace
