/*
 * Checks that threads queued at a door with one place all enter with the highest-numbered status
 * among them. The main thread holds the place while three others queue one at a time, then
 * releases it, joins them and compares what each took in.
 */
#include "trang/cua_hep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

TrangThaiWG trangThai(uint64_t lan) {
  TrangThaiWG tt;
  tt.lan = lan;
  tt.dangChay = true;
  tt.peers = BangTrangThai({{"k" + std::to_string(lan), TrangThaiPeer{}}});
  return tt;
}

void choDenKhi(web::CuaHep& cua, int soCho) {
  // Gives up after about two seconds, so a waiter that never arrives fails the test instead of
  // hanging here.
  for (int i = 0; i < 1000 && cua.dangCho() < soCho; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(cua.dangCho(), soCho);
}

// Loads waiting for a page's turn each held a dump of every peer; they now
// hold the newest between them, whatever order they came in.
TEST(CuaHep, CallersWaitingTogetherComeInWithTheNewestOfTheirStatuses) {
  web::CuaHep cua(1);
  TrangThaiWG dau = trangThai(1);
  auto trong = std::make_unique<web::CuaHep::Luot>(cua, dau);
  EXPECT_EQ(dau.lan, 1u) << "a free door keeps the caller's own";

  // The newest, 5, arrives in the middle, so keeping the first or the last arrival would fail.
  const std::vector<uint64_t> lan = {3, 5, 4};
  std::vector<TrangThaiWG> vaoVoi(lan.size());
  std::vector<std::thread> ho;
  for (size_t i = 0; i < lan.size(); ++i) {
    ho.emplace_back([&cua, &vaoVoi, &lan, i] {
      TrangThaiWG tt = trangThai(lan[i]);
      web::CuaHep::Luot luot(cua, tt);
      vaoVoi[i] = tt;
    });
    choDenKhi(cua, static_cast<int>(i) + 1);
  }
  trong.reset();
  for (std::thread& t : ho) t.join();
  for (const TrangThaiWG& tt : vaoVoi) {
    EXPECT_EQ(tt.lan, 5u);
    EXPECT_TRUE(tt.dangChay);
    EXPECT_EQ(tt.peers.count("k5"), 1u);
  }
  EXPECT_EQ(cua.dangCho(), 0);
  TrangThaiWG sau = trangThai(2);
  web::CuaHep::Luot luot(cua, sau);
  EXPECT_EQ(sau.lan, 2u) << "nothing of the earlier waiters is kept";
}

}  // namespace
