// Changes and applies from many threads at once, as the web server makes
// them, against a stand-in wg.exe that keeps every text it was handed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/cau_hinh.h"
#include "data/cau_hinh_wg.h"
#include "data/may_khach.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/chuong_trinh_phu.h"
#include "wg/ap_dung.h"
#include "wg/cong_cu_gia.h"

namespace {

const char* const kDaDongBo = "Da cap nhat cau hinh (khong lam rot may dang ket noi).";
const char* const kScCo = "SERVICE_NAME: WireGuardTunnel$rededo\r\n        STATE : 4  RUNNING\r\n";
constexpr int kSoMay = 4;

// The texts recorded by the stand-in: "<size>\n<bytes>" one after another.
std::vector<std::string> tachBanGhi(const std::string& s) {
  std::vector<std::string> ra;
  size_t i = 0;
  while (i < s.size()) {
    size_t lf = s.find('\n', i);
    if (lf == std::string::npos) break;
    size_t co = std::stoul(s.substr(i, lf - i));
    ra.push_back(s.substr(lf + 1, co));
    i = lf + 1 + co;
  }
  return ra;
}

class ApDungDongThoi : public kiem_thu::CongCuGia {
 protected:
  void SetUp() override {
    CongCuGia::SetUp();
    cfg.DiaChiMC = "10.0.0.1";
    for (int i = 0; i < kSoMay; ++i) {
      MayKhach m;
      m.Id = "may" + std::to_string(i);
      m.Ten = "May " + std::to_string(i);
      m.DiaChiVPN = "10.0.0." + std::to_string(i + 2);
      m.KhoaCong = "PUB-" + std::to_string(i);
      m.Bat = true;
      cfg.Peers.push_back(m);
    }
    ASSERT_FALSE(so.luuCauHinh());
    cai(kWg);
    cai(kSc);
    kichBan(kSc, kScCo);
    // Each file is read several times while the tool runs, as WireGuard may
    // take its time: a write going on beside it would show.
    kiem_thu::ghiHet(gocDieuKhien(kWg) + ".doclai", "4");
  }

  // The server's text for every combination of enabled clients: the only
  // texts the stand-in may ever see whole.
  std::set<std::string> cacVanBanHopLe() {
    std::vector<MayKhach> daLuu = cfg.Peers;
    std::set<std::string> ra;
    for (int to = 0; to < (1 << kSoMay); ++to) {
      for (int i = 0; i < kSoMay; ++i) cfg.Peers[i].Bat = (to >> i) & 1;
      ra.insert(cauHinhMayChu(cfg, false));
    }
    cfg.Peers = daLuu;
    return ra;
  }
};

TEST_F(ApDungDongThoi, WireGuardSeesOnlyWholeTextsAndEndsOnTheLastChange) {
  const std::set<std::string> hopLe = cacVanBanHopLe();
  constexpr int kLan = 5;
  std::vector<std::string> loi[kSoMay];
  std::vector<std::thread> luong;
  for (int t = 0; t < kSoMay; ++t) {
    luong.emplace_back([this, t, &loi] {
      for (int lan = 0; lan < kLan; ++lan) {
        // Each thread toggles its own client, then applies, as a post does.
        if (Loi l = datBat(so, "may" + std::to_string(t), (lan + t) % 2 == 1))
          loi[t].push_back(l.text());
        KetQua<std::string> kq = wg.apDung();
        if (kq.loi || kq.giaTri != kDaDongBo) loi[t].push_back(kq.loi.text() + kq.giaTri);
      }
    });
  }
  for (std::thread& l : luong) l.join();
  for (int t = 0; t < kSoMay; ++t) EXPECT_TRUE(loi[t].empty()) << loi[t].front();

  std::vector<std::string> daDoc = tachBanGhi(kiem_thu::docHet(gocDieuKhien(kWg) + ".tep"));
  ASSERT_FALSE(daDoc.empty());
  for (const std::string& vb : daDoc) {
    EXPECT_FALSE(vb.empty());
    EXPECT_EQ(hopLe.count(vb), 1u) << "a text that no state of the record gives:\n" << vb;
  }
  // Two syncconf runs side by side could each undo the other's peers.
  EXPECT_EQ(kiem_thu::docHet(gocDieuKhien(kWg) + ".chong"), "");

  // The last text handed over is the one of the record as it was saved last.
  KetQua<platform::NoiDungFile> json = platform::docFile(so.duongDanFile());
  ASSERT_FALSE(json.loi);
  CauHinh cuoi;
  ASSERT_FALSE(giaiMaCauHinh(json.giaTri.bytes, cuoi));
  cfg.Peers = cuoi.Peers;
  EXPECT_EQ(daDoc.back(), cauHinhMayChu(cfg, false));
}

// The service and a hand-run --apdung applying at the same moment: each
// writes through a temporary file of its own, and they take turns with
// WireGuard, which sees only whole files and never two runs at once.
TEST_F(ApDungDongThoi, TwoProcessesApplyingTakeTurns) {
  // Each child process finds sc where such a process would (here a real sc
  // or none counts as no tunnel): whichever tool it then runs, both
  // stand-ins read their file slowly and note any overlap.
  // A record another process can load.
  cfg.AdminUser = "admin";
  cfg.AdminSalt = "muoi";
  cfg.AdminHash = "bam";
  ASSERT_FALSE(so.luuCauHinh());
  cai(kWireGuard);
  for (CongCu c : {kWg, kWireGuard}) kiem_thu::ghiHet(gocDieuKhien(c) + ".doclai", "20");
  constexpr int kLan = 5;
  KetQua<std::string> kq[2];
  std::vector<std::thread> luong;
  for (KetQua<std::string>& k : kq) {
    luong.emplace_back([&k] {
      platform::CachChay gop;
      gop.gopLoi = true;
      k = platform::chayChuongTrinh(kiem_thu::chuongTrinhPhu("them_may_khach"),
                                    {"ap-dung", std::to_string(kLan)}, gop);
    });
  }
  for (std::thread& t : luong) t.join();
  for (const KetQua<std::string>& k : kq) EXPECT_FALSE(k.loi) << k.loi.text() << ": " << k.giaTri;

  size_t soLan = 0;
  for (CongCu c : {kWg, kWireGuard}) {
    EXPECT_EQ(kiem_thu::docHet(gocDieuKhien(c) + ".chong"), "") << c;
    std::string mongDoi = cauHinhMayChu(cfg, c == kWireGuard);
    std::vector<std::string> daDoc = tachBanGhi(kiem_thu::docHet(gocDieuKhien(c) + ".tep"));
    for (const std::string& vb : daDoc) EXPECT_EQ(vb, mongDoi) << c;
    soLan += cacLanGoi(c).size();
  }
  EXPECT_EQ(soLan, 2u * kLan);
}

}  // namespace
