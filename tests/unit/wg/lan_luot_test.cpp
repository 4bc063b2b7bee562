#include "wg/lan_luot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A job that numbers its runs and, for the first run, waits to be let go.
struct ViecDem {
  std::mutex mu;
  std::condition_variable cv;
  bool thaRa = false;
  std::atomic<int> soLan{0};
  std::atomic<int> dangChay{0};
  std::atomic<int> nhieuNhat{0};

  KetQua<std::string> operator()() {
    int chay = ++dangChay;
    if (chay > nhieuNhat) nhieuNhat = chay;
    int lan = ++soLan;
    if (lan == 1) {
      std::unique_lock<std::mutex> k(mu);
      cv.wait(k, [&] { return thaRa; });
    }
    --dangChay;
    return {std::to_string(lan), Loi()};
  }
  void tha() {
    std::lock_guard<std::mutex> k(mu);
    thaRa = true;
    cv.notify_all();
  }
};

// A call that arrives during a run must not take that run's result: the run
// read the state before the caller's change.
TEST(LanLuot, CallsArrivingDuringARunShareOneLaterRun) {
  LanLuot lanLuot;
  ViecDem viec;
  LanLuot::Viec chay = [&] { return viec(); };

  std::string dau;
  std::thread t1([&] { dau = lanLuot.chay(chay).giaTri; });
  while (viec.soLan == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  constexpr int kSau = 5;
  std::vector<std::string> sau(kSau);
  std::vector<std::thread> luong;
  for (int i = 0; i < kSau; ++i) {
    luong.emplace_back([&, i] { sau[i] = lanLuot.chay(chay).giaTri; });
  }
  // Time for the later calls to queue up; a slow start only adds runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  viec.tha();
  t1.join();
  for (std::thread& t : luong) t.join();

  EXPECT_EQ(dau, "1");
  for (const std::string& kq : sau) EXPECT_NE(kq, "1");
  EXPECT_EQ(viec.nhieuNhat, 1);
  // Those that waited together were served by one run, not one each.
  EXPECT_LE(viec.soLan, kSau);
  EXPECT_GE(viec.soLan, 2);
}

TEST(LanLuot, ACallAloneRunsItsOwnJobAndGetsItsError) {
  LanLuot lanLuot;
  int lan = 0;
  KetQua<std::string> kq = lanLuot.chay([&] {
    ++lan;
    return KetQua<std::string>{"", Loi("hong")};
  });
  EXPECT_EQ(kq.loi.text(), "hong");
  kq = lanLuot.chay([&] { return KetQua<std::string>{std::to_string(++lan), Loi()}; });
  EXPECT_FALSE(kq.loi);
  EXPECT_EQ(kq.giaTri, "2");
}

// A run that throws must neither leave its waiters waiting nor keep every
// later call from running: its exception is their error.
TEST(LanLuot, AThrowingRunIsAnErrorForItsWaitersAndLaterCallsRun) {
  LanLuot lanLuot;
  std::mutex mu;
  std::condition_variable cv;
  bool thaRa = false;
  std::atomic<bool> dangChay{false};
  LanLuot::Viec nem = [&]() -> KetQua<std::string> {
    dangChay = true;
    std::unique_lock<std::mutex> k(mu);
    cv.wait(k, [&] { return thaRa; });
    throw std::runtime_error("het bo nho");
  };

  KetQua<std::string> dau;
  std::thread t1([&] { dau = lanLuot.chay(nem); });
  while (!dangChay) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A call arriving now waits for the run after the throwing one.
  KetQua<std::string> cho;
  std::thread t2([&] { cho = lanLuot.chay([] { return KetQua<std::string>{"hai", Loi()}; }); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard<std::mutex> k(mu);
    thaRa = true;
  }
  cv.notify_all();
  t1.join();
  t2.join();
  EXPECT_EQ(dau.loi.text(), "loi bat ngo: het bo nho");
  EXPECT_EQ(dau.giaTri, "");
  EXPECT_FALSE(cho.loi) << cho.loi.text();
  EXPECT_EQ(cho.giaTri, "hai");

  KetQua<std::string> sau = lanLuot.chay([]() -> KetQua<std::string> { throw 7; });
  EXPECT_EQ(sau.loi.text(), "loi bat ngo");
  sau = lanLuot.chay([] { return KetQua<std::string>{"ok", Loi()}; });
  EXPECT_FALSE(sau.loi);
  EXPECT_EQ(sau.giaTri, "ok");
}

TEST(ChiaSeLanChay, AThrowingRunIsAnErrorAndLaterCallsRun) {
  ChiaSeLanChay chung;
  KetQua<std::string> kq =
      chung.chay([]() -> KetQua<std::string> { throw std::runtime_error("hong"); });
  EXPECT_EQ(kq.loi.text(), "loi bat ngo: hong");
  // Not left "running": the next call runs its own job instead of waiting.
  kq = chung.chay([] { return KetQua<std::string>{"ok", Loi()}; });
  EXPECT_FALSE(kq.loi);
  EXPECT_EQ(kq.giaTri, "ok");
}

// The shared result is the callers' alone once they have it: nothing of a
// run (a parsed dump of ten thousand peers) stays behind in the runner.
TEST(ChiaSeLanChay, KeepsNoResultOnceEveryWaiterHasIt) {
  ChiaSeLanChay<std::shared_ptr<int>> chung;
  std::weak_ptr<int> conLai;
  {
    KetQua<std::shared_ptr<int>> mot = chung.chay([] {
      return KetQua<std::shared_ptr<int>>{std::make_shared<int>(1), Loi()};
    });
    conLai = mot.giaTri;
  }
  EXPECT_TRUE(conLai.expired()) << "a call alone";

  std::mutex mu;
  std::condition_variable cv;
  bool dangChay = false, thaRa = false;
  auto viec = [&] {
    std::unique_lock<std::mutex> k(mu);
    dangChay = true;
    cv.notify_all();
    cv.wait(k, [&] { return thaRa; });
    return KetQua<std::shared_ptr<int>>{std::make_shared<int>(2), Loi()};
  };
  KetQua<std::shared_ptr<int>> dau, sau;
  std::thread t1([&] { dau = chung.chay(viec); });
  {
    std::unique_lock<std::mutex> k(mu);
    cv.wait(k, [&] { return dangChay; });
  }
  std::thread t2([&] { sau = chung.chay(viec); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard<std::mutex> k(mu);
    thaRa = true;
  }
  cv.notify_all();
  t1.join();
  t2.join();
  ASSERT_TRUE(dau.giaTri && sau.giaTri);
  EXPECT_EQ(dau.giaTri, sau.giaTri) << "the waiter shares the run's result";
  conLai = dau.giaTri;
  dau = {};
  sau = {};
  EXPECT_TRUE(conLai.expired()) << "a run with a waiter";
}

}  // namespace
