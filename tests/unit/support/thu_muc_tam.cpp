/*
 * Gives each test its own data folder under the system's temporary folder and removes it
 * afterwards. The constructor makes the folder, SetUp points ProgramData at its parent, and napMoi
 * then loads the registry from it. Paths are UTF-8 strings, converted with u8path wherever the
 * file system is reached.
 */
#include "support/thu_muc_tam.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace kiem_thu {

void datBienMoiTruong(const char* ten, const char* giaTri) {
#ifdef _WIN32
  // On Windows an empty value removes the variable, so "" and nullptr act alike here; elsewhere ""
  // leaves it set but empty.
  _putenv_s(ten, giaTri ? giaTri : "");
#else
  if (giaTri) {
    setenv(ten, giaTri, 1);
  } else {
    unsetenv(ten);
  }
#endif
}

std::string docHet(const std::string& duongDan) {
  std::ifstream f(fs::u8path(duongDan), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void ghiHet(const std::string& duongDan, const std::string& noiDung) {
  std::ofstream f(fs::u8path(duongDan), std::ios::binary | std::ios::trunc);
  f << noiDung;
}

bool tonTai(const std::string& duongDan) { return fs::exists(fs::u8path(duongDan)); }

std::string thuMucTamMoi() {
  std::random_device rd;
  return (fs::temp_directory_path() / ("zekvpn-test-" + std::to_string(rd()))).u8string();
}

ThuMucDuLieuTam::ThuMucDuLieuTam() { fs::create_directories(fs::u8path(duLieu())); }

void ThuMucDuLieuTam::napMoi() {
  testing::internal::CaptureStdout();
  Loi loi = so.napCauHinh();
  // Capturing ends before the assertion, whose early return would otherwise leave standard output
  // captured.
  testing::internal::GetCapturedStdout();
  ASSERT_FALSE(loi) << loi.text();
}

void ThuMucDuLieuTam::SetUp() { datBienMoiTruong("ProgramData", goc.c_str()); }

void ThuMucDuLieuTam::TearDown() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the teardown.
  fs::remove_all(fs::u8path(goc), ec);
}

void ThuMucDuLieuTam::hongLuu() const {
  fs::create_directories(fs::u8path(so.duongDanFile() + ".tmp"));
}

void ThuMucDuLieuTam::hetHong() const { fs::remove(fs::u8path(so.duongDanFile() + ".tmp")); }

std::string ThuMucDuLieuTam::duLieu() const { return platform::noiDuongDan(goc, "RED-EDO"); }

std::string ThuMucDuLieuTam::file(const std::string& ten) const {
  return platform::noiDuongDan(duLieu(), ten);
}

}  // namespace kiem_thu
