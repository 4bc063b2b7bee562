// A fresh data folder for one test: "ProgramData" points at a new temporary
// folder and cfg starts empty; everything is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/cau_hinh.h"

namespace kiem_thu {

// Sets (or with nullptr clears) an environment variable on both platforms.
void datBienMoiTruong(const char* ten, const char* giaTri);

// Reads a whole file; "" when it cannot be read.
std::string docHet(const std::string& duongDan);
void ghiHet(const std::string& duongDan, const std::string& noiDung);
bool tonTai(const std::string& duongDan);

class ThuMucDuLieuTam : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The ProgramData folder and the data folder inside it.
  std::string goc;
  std::string duLieu() const;
  std::string file(const std::string& ten) const;
};

}  // namespace kiem_thu
