// Failed logins per client address: the free tries, the doubling wait, the
// reset, other addresses, and the bound on the table.
#include "trang/gioi_han_dang_nhap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/moi_truong_gia.h"

namespace web {
namespace {

constexpr int64_t kGiay = 1000000000LL;
using Ds = std::vector<std::string>;

// The limiter is built on mt, so mt must stay declared before gh. Its clock moves only when a test
// moves it, which makes exact waits in nanoseconds testable.
class GioiHan : public ::testing::Test {
 protected:
  GioiHan() { mt.datDonDieu(5 * kGiay); }
  kiem_thu::MoiTruongGia mt;
  GioiHanDangNhap gh{mt};
};

TEST_F(GioiHan, WaitAfterEachFailureInARow) {
  struct Ca {
    int soLanSai;
    int64_t cho;
  };
  // From the fifth failure the wait is 2^(n-5) seconds: the eighth gives 8, and the eleventh would
  // give 64 but is held at 60. The entry for 1000 checks that the cap still holds where plain
  // doubling would overflow.
  const Ca cac[] = {{0, 0},           {1, 0},           {4, 0},           {5, 1 * kGiay},
                    {6, 2 * kGiay},   {7, 4 * kGiay},   {8, 8 * kGiay},   {9, 16 * kGiay},
                    {10, 32 * kGiay}, {11, 60 * kGiay}, {12, 60 * kGiay}, {1000, 60 * kGiay}};
  for (const Ca& ca : cac)
    EXPECT_EQ(GioiHanDangNhap::thoiGianCho(ca.soLanSai), ca.cho) << ca.soLanSai;
}

TEST_F(GioiHan, FiveFreeFailuresThenRefusedUntilTheWaitEndsRightPasswordIncluded) {
  // xinThu counts a failure as it admits the attempt and returns 0, or returns the time left when
  // it refuses. Only thanhCong takes the count back.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(gh.xinThu("10.0.0.1"), 0) << i;
  }
  EXPECT_EQ(gh.soLanSai("10.0.0.1"), 5);
  EXPECT_EQ(gh.conCho("10.0.0.1"), kGiay);
  // Refused whatever it would send: the check runs before the credentials.
  mt.themThoiGian(kGiay / 2);
  EXPECT_EQ(gh.xinThu("10.0.0.1"), kGiay / 2);
  EXPECT_EQ(gh.soLanSai("10.0.0.1"), 5) << "a refusal is not a failure";
  // One nanosecond short of the full wait, to pin the boundary: refused with 1 left, admitted at
  // 0.
  mt.themThoiGian(kGiay / 2 - 1);
  EXPECT_EQ(gh.xinThu("10.0.0.1"), 1);
  mt.themThoiGian(1);
  EXPECT_EQ(gh.xinThu("10.0.0.1"), 0) << "tried again when the wait is over";
  EXPECT_EQ(gh.conCho("10.0.0.1"), 2 * kGiay) << "the sixth failure doubles the wait";
}

TEST_F(GioiHan, WaitsDoubleUpToAMinuteAndASuccessStartsAgain) {
  const int64_t mongDoi[] = {0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 60, 60, 60};
  for (int64_t giay : mongDoi) {
    ASSERT_EQ(gh.xinThu("a"), 0);
    EXPECT_EQ(gh.conCho("a"), giay * kGiay);
    // Moving the clock by exactly the wait lets the next attempt in, so each round adds one
    // failure.
    mt.themThoiGian(giay * kGiay);
  }
  gh.thanhCong("a");
  EXPECT_EQ(gh.soLanSai("a"), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gh.xinThu("a"), 0);
  EXPECT_EQ(gh.conCho("a"), 0) << "four failures after a success are free again";
}

TEST_F(GioiHan, OtherAddressesAreNotAffected) {
  // The clock stands still, so five of these count and the last three are refused.
  for (int i = 0; i < 8; ++i) (void)gh.xinThu("10.0.0.1");
  EXPECT_GT(gh.xinThu("10.0.0.1"), 0);
  EXPECT_EQ(gh.xinThu("10.0.0.2"), 0);
  EXPECT_EQ(gh.conCho("10.0.0.2"), 0);
  gh.thanhCong("10.0.0.2");
  EXPECT_GT(gh.conCho("10.0.0.1"), 0) << "a success elsewhere clears nothing here";
}

TEST_F(GioiHan, AttemptsSentSideBySideCannotPassTheLimit) {
  std::vector<std::thread> luong;
  std::atomic<int> duocThu{0};
  for (int i = 0; i < 16; ++i) {
    luong.emplace_back([&] {
      for (int k = 0; k < 50; ++k) {
        // The check and the count must be one step. Were they apart, several threads could pass
        // the check on the same count and more than kSoLanMien would get in.
        if (gh.xinThu("a") == 0) ++duocThu;
      }
    });
  }
  for (std::thread& t : luong) t.join();
  EXPECT_EQ(duocThu.load(), GioiHanDangNhap::kSoLanMien);
}

TEST_F(GioiHan, TheTableKeepsItsBoundAndDropsTheAddressTriedLeastRecently) {
  GioiHanDangNhap nho(mt, 3);
  for (int i = 0; i < 6; ++i) (void)nho.xinThu("cu");  // refused from now on
  // Each one-nanosecond tick gives the next try a later time, so the order of eviction is certain,
  // while the one-second wait of "cu" is still far from over.
  mt.themThoiGian(1);
  (void)nho.xinThu("b");
  mt.themThoiGian(1);
  (void)nho.xinThu("c");
  mt.themThoiGian(1);
  EXPECT_GT(nho.xinThu("cu"), 0);  // a refused try keeps it among the recent
  mt.themThoiGian(1);
  (void)nho.xinThu("moi");
  // Before "moi" came, the order from the oldest try was b, c, cu, so b makes room.
  EXPECT_EQ(nho.soDiaChi(), 3u);
  EXPECT_EQ(nho.soLanSai("b"), 0) << "the least recently tried went first";
  EXPECT_EQ(nho.soLanSai("c"), 1);
  EXPECT_GT(nho.conCho("cu"), 0);
  for (int i = 0; i < 1000; ++i) {
    mt.themThoiGian(1);
    (void)nho.xinThu("moi" + std::to_string(i));
    ASSERT_LE(nho.soDiaChi(), 3u);
  }
}

// An attempt that counts against several keys (an address and a user name)
// is refused, uncounted, while any of them waits.
TEST_F(GioiHan, SeveralKeysAttemptIsRefusedWhileAnyWaits) {
  // Each address fails once but the shared name five times, so only the name has to wait.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(gh.xinThu(Ds{"a" + std::to_string(i), "ten"}), 0);
  EXPECT_EQ(gh.conCho("ten"), kGiay);
  EXPECT_EQ(gh.xinThu(Ds{"moi", "ten"}), kGiay);
  EXPECT_EQ(gh.soLanSai("moi"), 0) << "a refused attempt counts nowhere";
  EXPECT_EQ(gh.xinThu(Ds{"moi", "ten-khac"}), 0);
  mt.themThoiGian(kGiay);
  EXPECT_EQ(gh.xinThu(Ds{"moi", "ten"}), 0);
  // This was the second failure for "moi", which is still free, and the sixth for "ten"; the
  // longer wait is the one reported.
  EXPECT_EQ(gh.conCho(Ds{"moi", "ten"}), 2 * kGiay);
  gh.thanhCong(Ds{"moi", "ten"});
  EXPECT_EQ(gh.conCho(Ds{"moi", "ten"}), 0);
  EXPECT_EQ(gh.soLanSai("a0"), 1) << "other keys keep their counts";

  // A full table never drops a key of the attempt being counted.
  GioiHanDangNhap nho(mt, 2);
  // The two keys fill the table exactly, so making room for y must not push out x, counted in the
  // same attempt.
  EXPECT_EQ(nho.xinThu(Ds{"x", "y"}), 0);
  EXPECT_EQ(nho.soLanSai("x"), 1);
  EXPECT_EQ(nho.soLanSai("y"), 1);
  EXPECT_LE(nho.soDiaChi(), 2u);
}

}  // namespace
}  // namespace web
