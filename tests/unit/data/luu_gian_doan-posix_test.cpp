// A process killed in the middle of saving never leaves a file that fails to
// load: the new version replaces the old one only by a rename.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "data/cau_hinh.h"
#include "support/thu_muc_tam.h"

namespace {

class LuuGianDoan : public kiem_thu::ThuMucDuLieuTam {};

TEST_F(LuuGianDoan, KilledWhileSavingTheFileStillLoads) {
  ASSERT_NO_FATAL_FAILURE(napMoi());
  const std::string chuongTrinh = std::string(ZEK_TEST_HELPERS_DIR) + "/luu_lien_tuc";
  std::mt19937 ngauNhien(42);

  for (int lan = 0; lan < 15; ++lan) {
    int ong[2];
    ASSERT_EQ(pipe(ong), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(ong[1], 1);
      execl(chuongTrinh.c_str(), chuongTrinh.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ong[1]);
    char buf[16] = {};
    ASSERT_GT(read(ong[0], buf, sizeof buf), 0);  // it has loaded and is saving
    close(ong[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(ngauNhien() % 40));
    kill(pid, SIGKILL);
    int trangThai = 0;
    waitpid(pid, &trangThai, 0);
    ASSERT_TRUE(WIFSIGNALED(trangThai)) << "the saver stopped by itself";

    CauHinh doc;
    Loi loi = giaiMaCauHinh(kiem_thu::docHet(file("rededo.json")), doc);
    ASSERT_FALSE(loi) << "round " << lan << ": " << loi.text();
    EXPECT_EQ(doc.KhoaRiengMC, cfg.KhoaRiengMC);
  }
}

}  // namespace
