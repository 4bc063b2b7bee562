/*
 * Checks the WireGuard configuration texts built from a record: the server's with its peers, and
 * the one handed to a client. Whole texts are compared, so order, blank lines and line endings
 * count as much as the values. The fixture fills in only the server's side; each test adds the
 * peers or the endpoint it needs.
 */
#include <gtest/gtest.h>

#include "data/cau_hinh_wg.h"

namespace {

class VanBanWG : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg.KhoaRiengMC = "SERVERPRIV";
    cfg.KhoaCongMC = "SERVERPUB";
    cfg.DiaChiMC = "10.0.0.1";
    cfg.MaskMang = 24;
    cfg.CongLang = 51820;
  }
  CauHinh cfg;

  // Id and keys are derived from the name, so an expected text shows which client each line came
  // from.
  static MayKhach may(const std::string& ten, const std::string& dc, bool bat) {
    MayKhach m;
    m.Id = "id" + ten;
    m.Ten = ten;
    m.DiaChiVPN = dc;
    m.KhoaRieng = "PRIV-" + ten;
    m.KhoaCong = "PUB-" + ten;
    m.Bat = bat;
    return m;
  }
};

// The flag decides only whether the Address line is written.
TEST_F(VanBanWG, FreshServerTextIsTheInterfaceSectionAlone) {
  EXPECT_EQ(cauHinhMayChu(cfg, true),
            "[Interface]\nPrivateKey = SERVERPRIV\nAddress = 10.0.0.1/24\nListenPort = 51820\n");
  EXPECT_EQ(cauHinhMayChu(cfg, false),
            "[Interface]\nPrivateKey = SERVERPRIV\nListenPort = 51820\n");
}

// Zeta stays ahead of Ánh Dương, so peers are not sorted by name.
TEST_F(VanBanWG, EnabledPeersInStoredOrderDisabledLeftOut) {
  cfg.Peers = {may("Zeta", "10.0.0.2", true), may("Tắt", "10.0.0.3", false),
               may("Ánh Dương", "10.0.0.4", true)};
  cfg.CongLang = 443;
  EXPECT_EQ(cauHinhMayChu(cfg, false),
            "[Interface]\nPrivateKey = SERVERPRIV\nListenPort = 443\n"
            "\n[Peer]\n# Zeta\nPublicKey = PUB-Zeta\nAllowedIPs = 10.0.0.2/32\n"
            "\n[Peer]\n# Ánh Dương\nPublicKey = PUB-Ánh Dương\nAllowedIPs = 10.0.0.4/32\n");
}

TEST_F(VanBanWG, ClientTextUsesPlaceholderUntilEndpointIsSet) {
  // This client is disabled and still gets its text; only the server's text leaves such clients
  // out.
  MayKhach m = may("A", "10.0.0.7", false);
  const std::string dau =
      "[Interface]\nPrivateKey = PRIV-A\nAddress = 10.0.0.7/32\n\n[Peer]\n"
      "PublicKey = SERVERPUB\n";
  const std::string cuoi = "AllowedIPs = 10.0.0.1/32\nPersistentKeepalive = 25\n";
  // The placeholder keeps port 51820 whatever CongLang says, and a set DiemCuoi is copied with its
  // own port.
  cfg.CongLang = 9999;
  EXPECT_EQ(cauHinhMayKhach(cfg, m), dau + "Endpoint = DAT-DIEM-CUOI-MAY-CHU:51820\n" + cuoi);
  cfg.DiemCuoi = "vpn.congty.vn:51820";
  EXPECT_EQ(cauHinhMayKhach(cfg, m), dau + "Endpoint = vpn.congty.vn:51820\n" + cuoi);
}

TEST_F(VanBanWG, StoredLineBreaksNeverAddLines) {
  // Written as it is, this name would open a second [Peer] section. Each line break becomes a
  // space, so the words stay on the comment line; the search below therefore includes the leading
  // newline.
  MayKhach m = may("x\n[Peer]\nPublicKey = EVIL", "10.0.0.2", true);
  cfg.Peers = {m};
  std::string s = cauHinhMayChu(cfg, true);
  EXPECT_EQ(s.find("\nPublicKey = EVIL"), std::string::npos);
  EXPECT_NE(s.find("# x [Peer] PublicKey = EVIL\n"), std::string::npos);
  cfg.DiemCuoi = "a:1\r\nPostUp = x";
  EXPECT_EQ(cauHinhMayKhach(cfg, m).find("\nPostUp"), std::string::npos);
}

}  // namespace
