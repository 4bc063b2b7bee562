/*
 * Checks that death by a signal is reported as an error while earlier output is kept.
 */
#include <gtest/gtest.h>

#include "platform/process.h"

namespace {

TEST(ChayChuongTrinhPosix, SignalEndIsAFailure) {
  KetQua<std::string> kq = platform::chayChuongTrinh("sh", {"-c", "echo x; kill -9 $$"});
  EXPECT_EQ(kq.giaTri, "x\n");
  EXPECT_EQ(kq.loi.text(), "bi dung boi tin hieu 9");
}

}  // namespace
