/*
 * Sets up a folder of fake tools for each test and removes it afterwards. Each tool has a path
 * stem: installing copies one helper program there, scripting writes its answers to files beside
 * it, and the calls are read back from another such file. SetUp must run first, since the stems
 * are built from the folders it chooses.
 */
#include "wg/cong_cu_gia.h"

#include <filesystem>

#include "platform/paths.h"
#include "support/chuong_trinh_phu.h"

namespace fs = std::filesystem;

namespace kiem_thu {
namespace {

const char* const kDauHieu = "zekvpn-cong-cu-gia";

}  // namespace

void CongCuGia::SetUp() {
  ThuMucDuLieuTam::SetUp();
  cfg.KhoaRiengMC = "SERVERPRIV";
  cfg.KhoaCongMC = "SERVERPUB";
  cfg.DiaChiMC = "10.0.0.1";
  cfg.MaskMang = 24;
  cfg.CongLang = 51820;
  cfg.TenTunnel = "rededo";
#ifdef _WIN32
  thuMucWG = platform::thuMucWireGuard();
  fs::path p = fs::u8path(thuMucWG);
  if (fs::exists(p) && !fs::exists(p / kDauHieu)) {
    // GTEST_SKIP returns from SetUp but TearDown still runs, so this flag is what keeps TearDown
    // from deleting the folder.
    boQua = true;
    GTEST_SKIP() << "a real WireGuard is installed";
  }
  // Clears answers and call records left by an earlier run, which would otherwise leak into this
  // test.
  fs::remove_all(p);
#else
  thuMucWG = platform::noiDuongDan(goc, "wireguard");
  datBienMoiTruong("ZEKVPN_WIREGUARD_DIR", thuMucWG.c_str());
#endif
  fs::create_directories(fs::u8path(thuMucWG));
  ghiHet(platform::noiDuongDan(thuMucWG, kDauHieu), "");
  thuMucSc_ = platform::noiDuongDan(goc, "bin");
  fs::create_directories(fs::u8path(thuMucSc_));
  mt.datThuMucCongCu(thuMucSc_);
}

void CongCuGia::TearDown() {
  if (!boQua) {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so the rest of the
    // teardown still runs.
    fs::remove_all(fs::u8path(thuMucWG), ec);
  }
#ifndef _WIN32
  datBienMoiTruong("ZEKVPN_WIREGUARD_DIR", nullptr);
#endif
  ThuMucDuLieuTam::TearDown();
}

std::string CongCuGia::gocDieuKhien(CongCu c) const {
  switch (c) {
    case kWireGuard:
      return platform::noiDuongDan(thuMucWG, "wireguard");
    case kWg:
      return platform::noiDuongDan(thuMucWG, "wg");
    case kSc:
      break;
  }
  return platform::noiDuongDan(thuMucSc_, "sc");
}

void CongCuGia::cai(CongCu c) {
  // The WireGuard tools carry ".exe" on both platforms, sc only on Windows.
  std::string dich = gocDieuKhien(c) + (c == kSc ? kDuoiExe : ".exe");
  fs::copy_file(fs::u8path(chuongTrinhPhu("wg_gia")), fs::u8path(dich),
                fs::copy_options::overwrite_existing);
}

void CongCuGia::go(CongCu c) {
  fs::remove(fs::u8path(gocDieuKhien(c) + (c == kSc ? kDuoiExe : ".exe")));
}

void CongCuGia::kichBan(CongCu c, const std::string& ra, const std::string& loi, int ma) {
  ghiHet(gocDieuKhien(c) + ".ra", ra);
  ghiHet(gocDieuKhien(c) + ".loi", loi);
  ghiHet(gocDieuKhien(c) + ".ma", std::to_string(ma));
}

void CongCuGia::taoDichVuThat() { ghiHet(gocDieuKhien(kWireGuard) + ".dichvu", ""); }

void CongCuGia::choTruocKhiTraLoi(CongCu c) { ghiHet(gocDieuKhien(c) + ".cho", ""); }

void CongCuGia::tiep(CongCu c) { ghiHet(gocDieuKhien(c) + ".tiep", ""); }

// Returns only lines ended by a line feed, so a record still being written is not counted:
// "a\tb\nc" gives the single entry "a\tb".
std::vector<std::string> CongCuGia::cacLanGoi(CongCu c) const {
  std::string s = docHet(gocDieuKhien(c) + ".goi");
  std::vector<std::string> dong;
  size_t dau = 0;
  for (size_t lf; (lf = s.find('\n', dau)) != std::string::npos; dau = lf + 1) {
    dong.push_back(s.substr(dau, lf - dau));
  }
  return dong;
}

void CongCuGia::quenLanGoi() {
  for (CongCu c : {kWireGuard, kWg, kSc}) fs::remove(fs::u8path(gocDieuKhien(c) + ".goi"));
}

}  // namespace kiem_thu
