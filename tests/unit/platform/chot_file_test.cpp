/*
 * Tests an exclusive lock on a file path, against a second process and against a second holder in
 * the same process. Each test works in its own temporary folder. The waiting side runs on a
 * thread, so the test can watch it blocked, release the lock and then join.
 */
#include "platform/chot_file.h"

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

class ChotFile : public ::testing::Test {
 protected:
  void SetUp() override {
    thuMuc_ = fs::temp_directory_path() / ("zekvpn-chot-" + std::to_string(std::random_device()()));
    fs::create_directories(thuMuc_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the test.
    fs::remove_all(thuMuc_, ec);
  }
  std::string file(const std::string& ten) const { return (thuMuc_ / ten).u8string(); }

 private:
  fs::path thuMuc_;
};

// Another process waits while we hold the lock, and gets it once we let go.
TEST_F(ChotFile, AnotherProcessWaitsForTheHolder) {
  const std::string chot = file("ap-dung.chot");
  const std::string log = file("log");
  KetQua<platform::ChotFile> giu = platform::ChotFile::lay(chot);
  ASSERT_FALSE(giu.loi) << giu.loi.text();

  KetQua<std::string> con;
  std::thread t([&] {
    con = platform::chayChuongTrinh(kiem_thu::chuongTrinhPhu("giu_chot"), {chot, log});
  });
  auto het = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Ends on the helper's first log line or after 20 seconds, so a helper that never starts fails
  // the check below instead of looping for ever.
  while (kiem_thu::docHet(log).empty() && std::chrono::steady_clock::now() < het) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The other process is at the lock now; give it time to pass it wrongly.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(kiem_thu::docHet(log), "cho\n");
  // Release before join: the helper waits for this lock, and the thread waits for the helper.
  giu.giaTri.tha();
  t.join();
  EXPECT_FALSE(con.loi) << con.loi.text();
  EXPECT_EQ(kiem_thu::docHet(log), "cho\nco\n");
}

// Two holders in one process exclude each other too (unlike fcntl locks).
TEST_F(ChotFile, TwoHoldersInOneProcessTakeTurns) {
  const std::string chot = file("ap-dung.chot");
  KetQua<platform::ChotFile> mot = platform::ChotFile::lay(chot);
  ASSERT_FALSE(mot.loi) << mot.loi.text();
  std::atomic<bool> coHai{false};
  std::thread t([&] {
    KetQua<platform::ChotFile> hai = platform::ChotFile::lay(chot);
    coHai = !hai.loi;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(coHai);
  // The move must hand the lock over without a gap: the second thread stays out until daChuyen
  // releases it.
  platform::ChotFile daChuyen = std::move(mot.giaTri);
  EXPECT_FALSE(coHai);
  daChuyen.tha();
  t.join();
  EXPECT_TRUE(coHai);
}

TEST_F(ChotFile, AFolderThatIsMissingIsAnError) {
  KetQua<platform::ChotFile> k = platform::ChotFile::lay(file("khong-co/ap-dung.chot"));
  EXPECT_TRUE(k.loi);
  EXPECT_FALSE(k.giaTri.dangGiu());
}

}  // namespace
