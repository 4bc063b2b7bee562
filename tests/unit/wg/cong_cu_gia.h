// A data folder plus stand-ins for wireguard.exe, wg.exe and sc (copies of
// the helper wg_gia), each scripted through files beside it.
//
// WireGuard's folder: natively a temporary folder named by
// ZEKVPN_WIREGUARD_DIR; on Windows the fixed "C:\Program Files\WireGuard",
// used only when absent or left by an earlier run of these tests (a marker
// file tells), so a real WireGuard is never touched. sc: a temporary folder
// that the fake seam runs system tools from.
#pragma once

#include <string>
#include <vector>

#include "support/thu_muc_tam.h"
#include "wg/ap_dung.h"

namespace kiem_thu {

class CongCuGia : public ThuMucDuLieuTam {
 protected:
  void SetUp() override;
  void TearDown() override;

  enum CongCu { kWireGuard, kWg, kSc };

  // Puts the stand-in in place, or takes it away.
  void cai(CongCu c);
  void go(CongCu c);
  // What the stand-in answers: standard output, standard error, exit status.
  void kichBan(CongCu c, const std::string& ra, const std::string& loi = "", int ma = 0);
  // (Windows) wireguard.exe really creates and deletes the tunnel's service.
  void taoDichVuThat();
  // Makes the stand-in wait for tiep() before it answers.
  void choTruocKhiTraLoi(CongCu c);
  void tiep(CongCu c);
  // Every call so far, its arguments joined by tabs.
  std::vector<std::string> cacLanGoi(CongCu c) const;
  void quenLanGoi();

  // The stem of the stand-in's control files (see tests/helpers/wg_gia.cpp).
  std::string gocDieuKhien(CongCu c) const;

  // WireGuard over the fixture's registry.
  DieuKhienWG wg{mt, so};

  std::string thuMucWG;
  bool boQua = false;  // a real WireGuard is installed: the test is skipped

 private:
  std::string thuMucSc_;
};

}  // namespace kiem_thu
