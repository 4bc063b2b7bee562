#include "wg/bang_trang_thai.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "wg/trang_thai.h"

namespace {

const std::string kGiaoDien = "PRIVATEKEY=\tPUBLICKEY=\t51820\toff\n";

std::string dong(const std::string& khoa, int batTay, const std::string& diemCuoi = "e:1") {
  return khoa + "\tp\t" + diemCuoi + "\ta\t" + std::to_string(batTay) + "\t2\t3\t0\n";
}

// Lines a lookup of one key must get right without reading the rest: keys
// that share their first eight bytes, a key shorter than them, an empty
// key, a repeated key whose last line is no peer, CRLF ends.
const std::string kDump = kGiaoDien + dong("AAAAAAAAz=", 1) + dong("AAAAAAAAa=", 2) +
                          dong("AAAA", 3) + dong("", 4) + dong("k=", 5) + dong("k=", 6) +
                          "k=\tp\te\ta\t7\t8\n" + "AAAAAAAAa=\tp\t(none)\ta\t9\t2\t3\t0\r\n" +
                          dong("Z\xff", 10);
const char* const kKhoa[] = {
    "AAAAAAAAz=", "AAAAAAAAa=", "AAAA", "", "k=", "Z\xff", "AAAAAAAAb=", "AAAAAAA", "kk=", "Z"};

// The entry a whole read gives, as a comparable text; "-" when none.
std::string theo(const TrangThaiPeer* p) {
  if (p == nullptr) return "-";
  return std::to_string(p->BatTay) + "/" + std::to_string(p->Nhan) + "/" + std::to_string(p->Gui) +
         "/" + std::string(p->DiemCuoi);
}

std::string theoCaBang(const BangTrangThai& b, const std::string& khoa) {
  auto it = b.find(khoa);
  return theo(it == b.end() ? nullptr : &it->second);
}

TEST(BangTrangThai, ALookupReadingOneLineFindsWhatTheWholeReadFinds) {
  const BangTrangThai ca = docDump(kDump);
  for (const char* khoa : kKhoa) {
    const BangTrangThai moi = BangTrangThai::tuDump(kDump);
    EXPECT_EQ(theo(moi.tim(khoa)), theoCaBang(ca, khoa)) << khoa;
    EXPECT_EQ(theo(ca.tim(khoa)), theoCaBang(ca, khoa)) << khoa << ", through the index";
    // A page about to look up every client has the index built first.
    const BangTrangThai truoc = BangTrangThai::tuDump(kDump);
    truoc.seTim(BangTrangThai::kTimTungDong + 1);
    EXPECT_EQ(theo(truoc.tim(khoa)), theoCaBang(ca, khoa)) << khoa << ", indexed before any lookup";
  }
  EXPECT_EQ(theoCaBang(ca, "k="), "6/2/3/e:1") << "the last line that is a peer";
  EXPECT_EQ(theoCaBang(ca, "AAAAAAAAa="), "9/2/3/");
}

// A page that asks for every client passes from line lookups to the whole
// read: what it was handed before stays, and every later answer agrees.
TEST(BangTrangThai, PeersHandedOutBeforeTheWholeReadStayValid) {
  std::string dump = kGiaoDien;
  const int n = BangTrangThai::kTimTungDong * 3;
  for (int i = 0; i < n; ++i) dump += dong("key" + std::to_string(i) + "=", i + 1);
  const BangTrangThai b = BangTrangThai::tuDump(dump);
  std::vector<const TrangThaiPeer*> truoc;
  for (int i = 0; i < n; ++i) truoc.push_back(b.tim("key" + std::to_string(i) + "="));
  EXPECT_EQ(b.tim("key0="), b.tim("key0=")) << "one entry per key";
  for (int i = 0; i < n; ++i) {
    ASSERT_NE(truoc[i], nullptr) << i;
    EXPECT_EQ(truoc[i]->BatTay, i + 1) << i;
    EXPECT_EQ(b.tim("key" + std::to_string(i) + "=")->BatTay, i + 1) << i;
  }
  EXPECT_EQ(b.tim("key-1="), nullptr);
  EXPECT_EQ(b.size(), static_cast<size_t>(n));
}

// A table of thousands finds its keys through a hash of their first eight
// bytes: keys that share them, or a number with no key, must still be told
// apart by the whole key.
TEST(BangTrangThai, ALargeTableTellsKeysSharingTheirFirstEightBytesApart) {
  std::string dump = kGiaoDien;
  std::vector<std::string> khoa;
  for (int i = 0; i < 300; ++i) {
    khoa.push_back("AAAAAAAA" + std::to_string(i) + "=");
    khoa.push_back("k" + std::to_string(i * 7919) + "=");
  }
  khoa.push_back("AAAA");
  khoa.push_back("");
  for (size_t i = 0; i < khoa.size(); ++i) dump += dong(khoa[i], static_cast<int>(i) + 1);
  dump += dong("AAAAAAAA7=", 9999);  // a repeated key: the last line stays
  const BangTrangThai daDoc = docDump(dump);
  const BangTrangThai tuMuc(std::vector<BangTrangThai::value_type>(daDoc.begin(), daDoc.end()));
  for (const BangTrangThai* pb : {&daDoc, &tuMuc}) {
    const BangTrangThai& b = *pb;
    ASSERT_EQ(b.size(), khoa.size());
    for (size_t i = 0; i < khoa.size(); ++i) {
      const TrangThaiPeer* p = b.tim(khoa[i]);
      ASSERT_NE(p, nullptr) << khoa[i];
      EXPECT_EQ(p->BatTay, khoa[i] == "AAAAAAAA7=" ? 9999 : static_cast<int64_t>(i) + 1) << khoa[i];
      EXPECT_EQ(b.find(khoa[i])->first, khoa[i]);
    }
    for (const char* thieu : {"AAAAAAAA", "AAAAAAAA300=", "AAAAAAAA7", "k1=", "AAA", "B"}) {
      EXPECT_EQ(b.tim(thieu), nullptr) << thieu;
      EXPECT_TRUE(b.find(thieu) == b.end()) << thieu;
    }
  }
  BangTrangThai ban = docDump(dump);
  ban["AAAAAAAA7=z"].Nhan = 5;  // a change by hand: found before and after it
  EXPECT_EQ(ban.tim("AAAAAAAA7=z")->Nhan, 5);
  EXPECT_EQ(ban.tim("AAAAAAAA7=")->BatTay, 9999);
  EXPECT_EQ(ban.tim("k0="), ban.tim("k0="));
}

// A peer's endpoint is a view into its table: it must outlive the text the
// table was made from, every copy but one, and the texts a table built by
// hand was given.
TEST(BangTrangThai, AnEndpointLivesAsLongAsAnyCopyOfItsTable) {
  std::string dump = kGiaoDien;
  for (int i = 0; i < 100; ++i)
    dump += dong("key" + std::to_string(i) + "=", i, "203.0.113.77:5182" + std::to_string(i % 10));
  auto banSao = [](BangTrangThai b) { return b; };
  BangTrangThai tuDump = banSao(BangTrangThai::tuDump(std::string(dump)));
  dump.assign(dump.size(), 'x');
  const TrangThaiPeer* dau = tuDump.tim("key3=");  // read alone, then through the index
  for (int i = 0; i < 100; ++i) (void)tuDump.tim("key" + std::to_string(i) + "=");
  BangTrangThai tuTay;
  {
    std::string a = "10.0.0.1:123456789", b = "10.0.0.2:987654321";
    tuTay = BangTrangThai({{"a", TrangThaiPeer{1, 2, 3, a}}});
    tuTay.dat("b", TrangThaiPeer{4, 5, 6, b});
    a.assign(a.size(), 'x');
    b.assign(b.size(), 'x');
  }
  BangTrangThai giu = tuTay;
  tuTay["c"].Nhan = 1;  // copies the shared table, endpoints and all
  giu = BangTrangThai();
  ASSERT_NE(dau, nullptr);
  EXPECT_EQ(dau->DiemCuoi, "203.0.113.77:51823");
  EXPECT_EQ(tuDump.tim("key99=")->DiemCuoi, "203.0.113.77:51829");
  EXPECT_EQ(tuDump.at("key5=").DiemCuoi, "203.0.113.77:51825");
  EXPECT_EQ(tuTay.tim("a")->DiemCuoi, "10.0.0.1:123456789");
  EXPECT_EQ(tuTay.tim("b")->DiemCuoi, "10.0.0.2:987654321");
  EXPECT_EQ(tuTay.tim("c")->DiemCuoi, "");
}

TEST(BangTrangThai, EmptyAndInterfaceOnlyDumpsHoldNoPeers) {
  for (const std::string& dump :
       {std::string(), kGiaoDien, std::string("a\tb\tc\td\t1\t2\t3\t4"), std::string("\n\n  \n")}) {
    const BangTrangThai b = BangTrangThai::tuDump(dump);
    EXPECT_EQ(b.tim(""), nullptr);
    EXPECT_EQ(b.tim("a"), nullptr);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_TRUE(b.begin() == b.end());
  }
}

// The loads that share one dump look up their clients at the same time,
// some reading lines, one of them the whole text.
TEST(BangTrangThai, LoadsSharingATableLookUpAtOnce) {
  std::string dump = kGiaoDien;
  const int n = 2000;
  for (int i = 0; i < n; ++i) dump += dong("k" + std::to_string(i) + "=", i + 1);
  for (int lan = 0; lan < 20; ++lan) {
    const BangTrangThai b = BangTrangThai::tuDump(dump);
    std::vector<std::thread> luong;
    std::vector<int> sai(8, 0);
    for (int t = 0; t < 8; ++t) {
      luong.emplace_back([&b, &sai, t, n] {
        for (int i = t; i < n; i += 7 + t) {
          const TrangThaiPeer* p = b.tim("k" + std::to_string(i) + "=");
          if (p == nullptr || p->BatTay != i + 1) ++sai[t];
        }
        if (t == 0 && b.size() != static_cast<size_t>(n)) ++sai[t];
      });
    }
    for (std::thread& l : luong) l.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(sai[t], 0) << "round " << lan << ", thread " << t;
  }
}

}  // namespace
