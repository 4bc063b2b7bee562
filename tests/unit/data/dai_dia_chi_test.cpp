// The VPN address pool: the /24 order kept, wider masks adding the rest of
// the network in ascending order, and the rules for changing the mask.
#include "data/dai_dia_chi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

CauHinh banGhi(const std::string& mc, int64_t mask) {
  CauHinh ch;
  ch.DiaChiMC = mc;
  ch.MaskMang = mask;
  return ch;
}

void them(CauHinh& ch, const std::string& dc, const std::string& ten = "may") {
  MayKhach m;
  m.Ten = ten;
  m.DiaChiVPN = dc;
  ch.Peers.push_back(m);
}

// Hands out n addresses one after another, as n adds would; stops at the
// first error and returns what was handed out.
std::vector<std::string> capLienTiep(CauHinh& ch, size_t n, std::string* loi = nullptr) {
  std::vector<std::string> ra;
  for (size_t i = 0; i < n; ++i) {
    KetQua<std::string> dc = diaChiTiepTheo(ch);
    if (dc.loi) {
      if (loi) *loi = dc.loi.text();
      break;
    }
    them(ch, dc.giaTri);
    ra.push_back(dc.giaTri);
  }
  return ra;
}

TEST(DaiDiaChi, TheCandidateOrderFollowsTheMask) {
  struct Ca {
    const char* mc;
    int64_t mask;
    size_t daCap;  // addresses handed out before the ones checked
    std::vector<std::string> tiepTheo;
  };
  const Ca cac[] = {
      // A /24: host 2-254 of the first three parts, in order.
      {"10.0.0.1", 24, 0, {"10.0.0.2", "10.0.0.3"}},
      {"10.0.0.1", 24, 251, {"10.0.0.253", "10.0.0.254"}},
      {"10.0.0.5", 24, 2, {"10.0.0.4", "10.0.0.6"}},
      // Narrower: the same order, only inside the server's network.
      {"10.0.0.1", 28, 12, {"10.0.0.14"}},
      {"10.0.0.200", 25, 0, {"10.0.0.129", "10.0.0.130"}},
      {"10.0.0.200", 25, 70, {"10.0.0.199", "10.0.0.201"}},
      // A /16: the 253 first, then the rest ascending from x.y.1.1.
      {"10.0.0.1", 16, 0, {"10.0.0.2"}},
      {"10.0.0.1", 16, 253, {"10.0.1.1", "10.0.1.2"}},
      {"10.0.0.1", 16, 253 + 254, {"10.0.2.1"}},
      // A /22 whose server is not first: its own /24 first (without the
      // server), then the network from its start; x.y.5.1 is no longer
      // kept back, only bytes 0 and 255 are.
      {"10.0.5.7", 22, 0, {"10.0.5.2"}},
      {"10.0.5.7", 22, 4, {"10.0.5.6", "10.0.5.8"}},
      {"10.0.5.7", 22, 252, {"10.0.4.1", "10.0.4.2"}},
      {"10.0.5.7", 22, 252 + 254, {"10.0.5.1", "10.0.6.1"}},
      {"10.0.5.7", 22, 252 + 254 + 1 + 254 + 253, {"10.0.7.254"}},
  };
  for (const Ca& ca : cac) {
    CauHinh ch = banGhi(ca.mc, ca.mask);
    ASSERT_EQ(capLienTiep(ch, ca.daCap).size(), ca.daCap) << ca.mc << "/" << ca.mask;
    EXPECT_EQ(capLienTiep(ch, ca.tiepTheo.size()), ca.tiepTheo) << ca.mc << "/" << ca.mask;
  }
}

TEST(DaiDiaChi, AFullNetworkGivesTheSameErrorAsAFull24) {
  struct Ca {
    const char* mc;
    int64_t mask;
    size_t soDiaChi;  // hosts the network gives clients
  };
  const Ca cac[] = {
      {"10.0.0.1", 24, 253},
      // Narrower than a /24: its hosts but the server, never its broadcast
      // address or one outside it.
      {"10.0.0.1", 25, 125},
      {"10.0.0.1", 29, 5},
      {"10.0.0.1", 30, 1},
      {"10.0.0.200", 25, 125},
      {"10.0.0.6", 29, 4},  // .2-.5: host 1 is no candidate, as on a /24
      // 10.0.0.2-254, then 10.0.1.1-254: 0 and 255 and the server kept out.
      {"10.0.0.1", 23, 253 + 254},
      {"10.0.1.9", 23, 252 + 254 + 1},
  };
  for (const Ca& ca : cac) {
    CauHinh ch = banGhi(ca.mc, ca.mask);
    std::string loi;
    std::vector<std::string> ds = capLienTiep(ch, 100000, &loi);
    EXPECT_EQ(ds.size(), ca.soDiaChi) << ca.mc << "/" << ca.mask;
    EXPECT_EQ(loi, "het dia chi VPN trong dai");
    std::set<std::string> khac(ds.begin(), ds.end());
    EXPECT_EQ(khac.size(), ds.size()) << "an address handed out twice";
    for (const std::string& dc : ds) {
      EXPECT_NE(dc, ca.mc);
      EXPECT_TRUE(trongMang(ca.mc, ca.mask, dc)) << dc << " outside " << ca.mc << "/" << ca.mask;
      std::string cuoi = dc.substr(dc.rfind('.') + 1);
      EXPECT_TRUE(cuoi != "0" && cuoi != "255") << dc;
    }
  }
}

TEST(DaiDiaChi, AFreedAddressIsTheNextOneWhenItIsTheLowest) {
  CauHinh ch = banGhi("10.0.0.1", 16);
  capLienTiep(ch, 600);
  // Free one in the /24 and one past it: the /24 one comes first.
  auto xoa = [&](const std::string& dc) {
    ch.Peers.erase(std::remove_if(ch.Peers.begin(), ch.Peers.end(),
                                  [&](const MayKhach& m) { return m.DiaChiVPN == dc; }),
                   ch.Peers.end());
  };
  xoa("10.0.2.7");
  xoa("10.0.0.200");
  EXPECT_EQ(diaChiTiepTheo(ch).giaTri, "10.0.0.200");
  them(ch, "10.0.0.200");
  EXPECT_EQ(diaChiTiepTheo(ch).giaTri, "10.0.2.7");
}

TEST(DaiDiaChi, SixtyThousandTakenInAnyOrderStillGiveTheLowestFree) {
  CauHinh ch = banGhi("10.1.0.1", 16);
  // The first 60,000 candidates, written out rather than handed out one by one.
  for (int may = 2; may <= 254; ++may) them(ch, "10.1.0." + std::to_string(may));
  for (int c = 1; ch.Peers.size() < 60000; ++c) {
    for (int may = 1; may <= 254 && ch.Peers.size() < 60000; ++may) {
      them(ch, "10.1." + std::to_string(c) + "." + std::to_string(may));
    }
  }
  const std::string sau = ch.Peers.back().DiaChiVPN;
  std::string bo = ch.Peers[41234].DiaChiVPN;
  ch.Peers.erase(ch.Peers.begin() + 41234);
  std::shuffle(ch.Peers.begin(), ch.Peers.end(), std::mt19937(7));
  // Texts that are no address, and addresses outside the network, take
  // nothing from it.
  them(ch, "khong-phai-dia-chi");
  them(ch, "192.168.1.1");
  EXPECT_EQ(diaChiTiepTheo(ch).giaTri, bo);
  them(ch, bo);
  // The one after the last taken.
  KetQua<std::string> tiep = diaChiTiepTheo(ch);
  EXPECT_EQ(sau, "10.1.236.57");
  EXPECT_EQ(tiep.giaTri, "10.1.236.58");
}

TEST(DaiDiaChi, AMaskMayWidenOrNarrowWhileEveryClientStaysInside) {
  struct Ca {
    const char* mc;
    int64_t mask;
    std::vector<std::string> may;
    int64_t moi;
    bool duoc;
  };
  const Ca cac[] = {
      {"10.0.0.1", 24, {"10.0.0.2", "10.0.0.3"}, 16, true},
      {"10.0.0.1", 24, {"10.0.0.2"}, 8, true},
      {"10.0.0.1", 24, {"10.0.0.2"}, 7, false},   // wider than the limit
      {"10.0.0.1", 24, {"10.0.0.2"}, 31, false},  // narrower than the limit
      {"10.0.0.1", 24, {"10.0.0.2"}, 25, true},   // 10.0.0.0/25 holds .2
      {"10.0.0.1", 24, {"10.0.0.200"}, 25, false},
      // 10.0.0.3 is the broadcast address of 10.0.0.0/30.
      {"10.0.0.1", 24, {"10.0.0.2", "10.0.0.3"}, 30, false},
      {"10.0.0.1", 16, {"10.0.0.2", "10.0.1.1"}, 24, false},
      {"10.0.0.1", 16, {"10.0.0.2", "10.0.1.1"}, 23, true},
      {"10.0.0.1", 16, {"10.0.0.2", "10.0.1.1"}, 22, true},
      // A /28 holding clients outside it (the /24 range ignores the mask)
      // may widen back to a /24 but not narrow further.
      {"10.0.0.1", 28, {"10.0.0.100"}, 24, true},
      {"10.0.0.1", 28, {"10.0.0.100"}, 29, false},
      // The current mask is always kept, even with an odd client.
      {"10.0.0.1", 24, {"khong-phai-dia-chi"}, 24, true},
      {"10.0.0.1", 24, {"khong-phai-dia-chi"}, 16, false},
  };
  for (const Ca& ca : cac) {
    CauHinh ch = banGhi(ca.mc, ca.mask);
    for (const std::string& dc : ca.may) them(ch, dc, "May " + dc);
    Loi loi = kiemTraMaskMoi(ch, ca.moi);
    EXPECT_EQ(!loi, ca.duoc) << ca.mc << "/" << ca.mask << " -> " << ca.moi << ": " << loi.text();
  }
}

TEST(DaiDiaChi, TheRefusalNamesTheClientLeftOutside) {
  CauHinh ch = banGhi("10.0.0.1", 16);
  them(ch, "10.0.0.2", "Công ty A");
  them(ch, "10.0.3.4", "Công ty B");
  Loi loi = kiemTraMaskMoi(ch, 23);
  ASSERT_TRUE(loi);
  EXPECT_NE(loi.text().find("Công ty B (10.0.3.4)"), std::string::npos) << loi.text();
  EXPECT_NE(loi.text().find("10.0.0.1/23"), std::string::npos) << loi.text();
}

}  // namespace
