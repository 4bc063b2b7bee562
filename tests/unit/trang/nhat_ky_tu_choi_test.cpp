// Refused logins reach the log at most once per address every ten seconds,
// with the number left out since the address's last line.
#include "trang/nhat_ky_tu_choi.h"

#include <gtest/gtest.h>

#include <string>

#include "support/moi_truong_gia.h"

namespace web {
namespace {

constexpr int64_t kGiay = 1000000000LL;

TEST(NhatKyTuChoi, OneLinePerAddressEveryTenSecondsWithTheCountLeftOut) {
  kiem_thu::MoiTruongGia mt;
  mt.datDonDieu(50 * kGiay);
  NhatKyTuChoi nk(mt);
  struct Buoc {
    const char* khoa;
    int64_t troiQuaMs;  // before this refusal
    int64_t ghi;        // -1: left out; else the count told with its line
  };
  const Buoc cac[] = {
      {"a", 0, 0},     {"a", 0, -1},   {"a", 9999, -1}, {"b", 0, 0},  // another address
      {"a", 1, 2},                                                    // ten seconds on
      {"a", 5000, -1}, {"b", 5000, 0}, {"a", 0, 1},     {"a", 60000, 0},
  };
  int i = 0;
  for (const Buoc& b : cac) {
    mt.themThoiGian(b.troiQuaMs * 1000000);
    std::optional<uint64_t> kq = nk.ghiDuoc(b.khoa);
    EXPECT_EQ(kq ? static_cast<int64_t>(*kq) : -1, b.ghi) << "step " << i;
    ++i;
  }
}

TEST(NhatKyTuChoi, TheTableKeepsItsBound) {
  kiem_thu::MoiTruongGia mt;
  mt.datDonDieu(0);
  NhatKyTuChoi nk(mt, 2);
  EXPECT_TRUE(nk.ghiDuoc("a"));
  mt.themThoiGian(1);
  EXPECT_TRUE(nk.ghiDuoc("b"));
  mt.themThoiGian(1);
  EXPECT_TRUE(nk.ghiDuoc("c")) << "a, logged least recently, made room";
  EXPECT_FALSE(nk.ghiDuoc("b"));
  EXPECT_TRUE(nk.ghiDuoc("a")) << "forgotten, so logged again";
}

}  // namespace
}  // namespace web
