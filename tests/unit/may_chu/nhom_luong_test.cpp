// The worker pool: a job never waits behind busy workers, the pool shrinks
// back once idle, and its end waits for running jobs.
#include "may_chu/nhom_luong.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Polls until pred holds or the time is up.
template <class F>
bool choDen(F pred, std::chrono::milliseconds han = 10s) {
  auto het = std::chrono::steady_clock::now() + han;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > het) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(NhomLuong, AJobRunsAtOnceWhileEveryWorkerIsBlocked) {
  web::NhomLuong nhom(2, 100ms);
  std::promise<void> thaRa;
  std::shared_future<void> cho = thaRa.get_future().share();
  std::atomic<int> dangCho{0};
  constexpr int kBiKet = 40;  // more than any fixed pool would hold
  for (int i = 0; i < kBiKet; ++i) {
    nhom.giao([cho, &dangCho] {
      ++dangCho;
      cho.wait();
      --dangCho;
    });
  }
  ASSERT_TRUE(choDen([&] { return dangCho == kBiKet; }));
  std::promise<void> chay;
  nhom.giao([&chay] { chay.set_value(); });
  EXPECT_EQ(chay.get_future().wait_for(5s), std::future_status::ready);
  EXPECT_GE(nhom.soTho(), static_cast<size_t>(kBiKet + 1));
  thaRa.set_value();
  ASSERT_TRUE(choDen([&] { return dangCho == 0; }));
}

TEST(NhomLuong, IdleWorkersEndDownToTheKeptOnes) {
  web::NhomLuong nhom(2, 50ms);
  std::promise<void> thaRa;
  std::shared_future<void> cho = thaRa.get_future().share();
  for (int i = 0; i < 10; ++i) nhom.giao([cho] { cho.wait(); });
  ASSERT_TRUE(choDen([&] { return nhom.soDangChay() == 10; }));
  thaRa.set_value();
  EXPECT_TRUE(choDen([&] { return nhom.soTho() == 2; })) << nhom.soTho();
  EXPECT_EQ(nhom.soDangChay(), 0u);
  // The kept ones still take work, and a burst grows the pool again.
  std::atomic<int> xong{0};
  for (int i = 0; i < 5; ++i) nhom.giao([&xong] { ++xong; });
  EXPECT_TRUE(choDen([&] { return xong == 5; }));
}

TEST(NhomLuong, EndWaitsForRunningJobs) {
  auto xong = std::make_shared<std::atomic<bool>>(false);
  {
    web::NhomLuong nhom(1);
    std::promise<void> batDau;
    nhom.giao([&batDau, xong] {
      batDau.set_value();
      std::this_thread::sleep_for(200ms);
      *xong = true;
    });
    batDau.get_future().wait();
  }
  EXPECT_TRUE(*xong);
}

}  // namespace
