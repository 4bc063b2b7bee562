#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/process.h"
#include "support/chuong_trinh_phu.h"
#include "support/thu_muc_tam.h"

namespace {

// Windows exit codes are 32 bits (1060: the service does not exist).
TEST(ChayChuongTrinhWin32, ExitStatusAboveOneByteIsReportedWhole) {
  KetQua<std::string> kq =
      platform::chayChuongTrinh(kiem_thu::chuongTrinhPhu("in_tham_so"), {"--thoat", "1060", "--"});
  EXPECT_EQ(kq.loi.text(), "exit status 1060");
  EXPECT_EQ(kq.loi.ma(), 1060);
}

// A child of the command interpreter's kind, which Windows starts through
// cmd.exe on its own.
TEST(ChayChuongTrinhWin32, RunsACmdFileByItsFullName) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / "zekvpn-thu.cmd";
  std::string cmd = p.u8string();
  kiem_thu::ghiHet(cmd, "@echo tu cmd\r\n@exit /b 4\r\n");
  platform::CachChay gop;
  gop.gopLoi = true;
  gop.an = true;
  KetQua<std::string> kq = platform::chayChuongTrinh(cmd, {}, gop);
  std::filesystem::remove(p);
  EXPECT_EQ(kq.giaTri.substr(0, 6), "tu cmd");
  EXPECT_EQ(kq.loi.text(), "exit status 4");
}

// An "sc.exe" planted in a folder of PATH (often writable by users) is never
// what the service runs as a system tool; it is found by an ordinary search,
// so the plant itself works.
TEST(ChayChuongTrinhWin32, SystemToolsComeFromTheSystemFolderNotThePath) {
  namespace fs = std::filesystem;
  fs::path thuMuc = fs::temp_directory_path() / "zekvpn-thu-path";
  fs::create_directories(thuMuc);
  fs::copy_file(fs::u8path(kiem_thu::chuongTrinhPhu("wg_gia")), thuMuc / "sc.exe",
                fs::copy_options::overwrite_existing);
  const char* v = std::getenv("PATH");
  const std::string pathCu = v ? v : "";
  kiem_thu::datBienMoiTruong("PATH", (thuMuc.u8string() + ";" + pathCu).c_str());

  for (bool heThong : {true, false}) {
    fs::remove(thuMuc / "sc.goi");
    platform::CachChay cach;
    cach.gopLoi = true;
    cach.congCuHeThong = heThong;
    platform::chayChuongTrinh("sc", {"query", "zekvpn-khong-co-dich-vu"}, cach);
    EXPECT_EQ(fs::exists(thuMuc / "sc.goi"), !heThong) << heThong;
  }
  kiem_thu::datBienMoiTruong("PATH", pathCu.c_str());
  std::error_code ec;
  fs::remove_all(thuMuc, ec);
}

}  // namespace
