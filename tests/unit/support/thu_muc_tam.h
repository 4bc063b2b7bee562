// A fresh data folder for one test: "ProgramData" points at a new temporary
// folder holding the data folder, and a registry owner over it starts empty,
// on the fake system seam; everything is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/cau_hinh.h"
#include "data/so_dang_ky.h"
#include "support/moi_truong_gia.h"

namespace kiem_thu {

// Sets (or with nullptr clears) an environment variable on both platforms.
void datBienMoiTruong(const char* ten, const char* giaTri);

// Reads a whole file; "" when it cannot be read.
std::string docHet(const std::string& duongDan);
void ghiHet(const std::string& duongDan, const std::string& noiDung);
bool tonTai(const std::string& duongDan);

// A new, not yet created, temporary folder's path.
std::string thuMucTamMoi();

class ThuMucDuLieuTam : public ::testing::Test {
 protected:
  // Makes the data folder, before the members of a fixture built on this one
  // (a web application makes its device key there).
  ThuMucDuLieuTam();
  void SetUp() override;
  void TearDown() override;

  // The ProgramData folder and the data folder inside it.
  std::string goc = thuMucTamMoi();
  std::string duLieu() const;
  std::string file(const std::string& ten) const;

  // The system as the code under test sees it.
  MoiTruongGia mt;

  // The registry over the data folder, and its record for setting up a test
  // (while no other task runs).
  SoDangKy so{mt, duLieu()};
  CauHinh& cfg = so.banGhiKhongKhoa();

  // Loads the registry's record, made afresh on first load; the banner that
  // a new record prints on standard output is swallowed.
  void napMoi();

  // Makes every later save fail: the temporary file's place is taken by a
  // folder, which no write can replace (not even root's).
  void hongLuu() const;
  // Saves succeed again.
  void hetHong() const;
};

}  // namespace kiem_thu
