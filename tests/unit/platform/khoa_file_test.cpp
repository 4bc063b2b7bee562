/*
 * Checks that a lock file admits one holder at a time, between processes and between threads of
 * one process. The two contention tests take the lock, start a rival on the same path, see that it
 * is still waiting, then release and join it before reading the outcome. The fixture gives each
 * test a temporary folder for its lock and log.
 */
#include "platform/khoa_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/process.h"
#include "support/chuong_trinh_phu.h"
#include "support/thu_muc_tam.h"

namespace fs = std::filesystem;

namespace {

class KhoaFile : public ::testing::Test {
 protected:
  void SetUp() override {
    thuMuc_ = fs::temp_directory_path() / ("zekvpn-khoa-" + std::to_string(std::random_device()()));
    fs::create_directories(thuMuc_);
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a file still in use cannot fail a finished
    // test.
    std::error_code ec;
    fs::remove_all(thuMuc_, ec);
  }
  std::string file(const std::string& ten) const { return (thuMuc_ / ten).u8string(); }

 private:
  fs::path thuMuc_;
};

// Another process waits while we hold the lock, and gets it once we let go.
TEST_F(KhoaFile, AnotherProcessWaitsForTheHolder) {
  const std::string khoa = file("ap-dung.khoa");
  const std::string log = file("log");
  KetQua<platform::KhoaFile> giu = platform::KhoaFile::lay(khoa);
  ASSERT_FALSE(giu.loi) << giu.loi.text();

  KetQua<std::string> con;
  std::thread t([&] {
    con = platform::chayChuongTrinh(kiem_thu::chuongTrinhPhu("giu_khoa"), {khoa, log});
  });
  // The deadline only ends the polling if the child writes nothing; the log comparison below then
  // fails on an empty string.
  auto het = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (kiem_thu::docHet(log).empty() && std::chrono::steady_clock::now() < het) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The other process is at the lock now; give it time to pass it wrongly.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(kiem_thu::docHet(log), "cho\n");
  // Release comes before join: the child is waiting for this lock, so joining first would block
  // both sides.
  giu.giaTri.tha();
  t.join();
  EXPECT_FALSE(con.loi) << con.loi.text();
  EXPECT_EQ(kiem_thu::docHet(log), "cho\nco\n");
}

// Two holders in one process exclude each other too (unlike fcntl locks).
TEST_F(KhoaFile, TwoHoldersInOneProcessTakeTurns) {
  const std::string khoa = file("ap-dung.khoa");
  KetQua<platform::KhoaFile> mot = platform::KhoaFile::lay(khoa);
  ASSERT_FALSE(mot.loi) << mot.loi.text();
  // Atomic because the rival thread writes it while this one reads it.
  std::atomic<bool> coHai{false};
  std::thread t([&] {
    KetQua<platform::KhoaFile> hai = platform::KhoaFile::lay(khoa);
    coHai = !hai.loi;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(coHai);
  // The lock goes with the moved object: the move must not let the rival in, and the release
  // through daChuyen is what frees it.
  platform::KhoaFile daChuyen = std::move(mot.giaTri);
  EXPECT_FALSE(coHai);
  daChuyen.tha();
  t.join();
  EXPECT_TRUE(coHai);
}

TEST_F(KhoaFile, AFolderThatIsMissingIsAnError) {
  KetQua<platform::KhoaFile> k = platform::KhoaFile::lay(file("khong-co/ap-dung.khoa"));
  EXPECT_TRUE(k.loi);
  EXPECT_FALSE(k.giaTri.dangGiu());
}

}  // namespace
