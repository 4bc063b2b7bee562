// Dashboard loads that arrive while a status command runs share its result.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "wg/ap_dung.h"
#include "wg/cong_cu_gia.h"

namespace {

class TrangThaiChung : public kiem_thu::CongCuGia {
 protected:
  // Waits up to 10 s for the stand-in to have been called n times.
  bool choSoLanGoi(size_t n) {
    auto het = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (cacLanGoi(kWg).size() < n) {
      if (std::chrono::steady_clock::now() > het) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

// A command that hangs is run once, not once more by every load waiting on it.
TEST_F(TrangThaiChung, LoadsDuringARunWaitForItAndShareItsResult) {
  cai(kWg);
  kichBan(kWg, "PRIV\tPUB\t51820\toff\nPEER\t(none)\t(none)\t10.0.0.2/32\t5\t10\t20\toff\n");
  choTruocKhiTraLoi(kWg);

  constexpr int kSoLan = 5;
  std::vector<TrangThaiWG> ra(kSoLan);
  std::vector<std::thread> luong;
  luong.emplace_back([&] { ra[0] = wg.trangThaiWG(); });
  ASSERT_TRUE(choSoLanGoi(1));
  for (int i = 1; i < kSoLan; ++i) luong.emplace_back([&, i] { ra[i] = wg.trangThaiWG(); });
  // Time for the later loads to arrive; a slow start would only add runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tiep(kWg);
  for (std::thread& t : luong) t.join();

  EXPECT_EQ(cacLanGoi(kWg).size(), 1u);
  for (const TrangThaiWG& tt : ra) {
    EXPECT_TRUE(tt.dangChay);
    ASSERT_EQ(tt.peers.count("PEER"), 1u);
    EXPECT_EQ(tt.peers.at("PEER").Gui, 20);
    // Parsed once for all of them: ten thousand peers are not parsed, nor
    // held, once per waiting load.
    EXPECT_EQ(&tt.peers.at("PEER"), &ra[0].peers.at("PEER"));
  }
}

// Sharing ends with the run: a load after it runs the command afresh.
TEST_F(TrangThaiChung, ALoadAfterTheRunRunsAgain) {
  cai(kWg);
  kichBan(kWg, "PRIV\tPUB\t51820\toff\n");
  EXPECT_TRUE(wg.trangThaiWG().dangChay);
  kichBan(kWg, "", "khong co tunnel", 1);
  EXPECT_FALSE(wg.trangThaiWG().dangChay);
  EXPECT_EQ(cacLanGoi(kWg).size(), 2u);
}

}  // namespace
