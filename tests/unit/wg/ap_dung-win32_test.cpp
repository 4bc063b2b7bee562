// The tunnel's whole life against Wine's (or Windows') own service manager
// and its own sc, run from the system folder: the stand-in wireguard.exe creates and deletes a real
// service, and only sc tells apDung whether it exists.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/process.h"
#include "wg/ap_dung.h"
#include "wg/cong_cu_gia.h"

namespace {

const wchar_t* const kDichVu = L"WireGuardTunnel$zekvpnthu";

void xoaDichVu() {
  SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (scm == nullptr) return;
  SC_HANDLE sv = OpenServiceW(scm, kDichVu, DELETE);
  if (sv != nullptr) {
    DeleteService(sv);
    CloseServiceHandle(sv);
  }
  CloseServiceHandle(scm);
}

class ApDungDichVuThat : public kiem_thu::CongCuGia {
 protected:
  void SetUp() override {
    CongCuGia::SetUp();
    if (boQua) return;
    cfg.TenTunnel = "zekvpnthu";
    // sc from the system folder, as the program runs it.
    mt.datThuMucCongCu("");
    xoaDichVu();
    cai(kWg);
    cai(kWireGuard);
    taoDichVuThat();
  }
  void TearDown() override {
    xoaDichVu();
    CongCuGia::TearDown();
  }
};

TEST_F(ApDungDichVuThat, InstallsOnceThenSyncsAndInstallsAgainAfterRemoval) {
  EXPECT_FALSE(wg.tunnelDaCai());
  EXPECT_EQ(wg.apDung().giaTri, "Da cai & bat tunnel 'zekvpnthu'.");
  EXPECT_TRUE(wg.tunnelDaCai());

  EXPECT_EQ(wg.apDung().giaTri, "Da cap nhat cau hinh (khong lam rot may dang ket noi).");
  EXPECT_EQ(cacLanGoi(kWg).size(), 1u);

  EXPECT_FALSE(wg.goTunnel());
  EXPECT_FALSE(wg.tunnelDaCai());
  EXPECT_EQ(wg.apDung().giaTri, "Da cai & bat tunnel 'zekvpnthu'.");
  EXPECT_EQ(cacLanGoi(kWireGuard).size(), 3u);
}

}  // namespace
