/*
 * Checks how a WireGuard dump is parsed into a table of peers, and how that table behaves as a
 * container. The parsing tests feed text to docDump and compare the result with expected entries
 * or numbers. The container tests also build their tables through docDump, then look at sharing
 * between copies, key order and lookup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "wg/trang_thai.h"

namespace {

const int64_t kMax = std::numeric_limits<int64_t>::max();
const int64_t kMin = std::numeric_limits<int64_t>::min();

// The interface line carries the server's private key.
const std::string kGiaoDien = "PRIVATEKEY=\tPUBLICKEY=\t51820\toff\n";

std::string dongPeer(const std::string& khoa, const std::string& batTay, const std::string& nhan,
                     const std::string& gui) {
  return khoa + "\t(none)\t203.0.113.5:4242\t10.0.0.2/32\t" + batTay + "\t" + nhan + "\t" + gui +
         "\t25\n";
}

bool bang(const BangTrangThai& a, const BangTrangThai& b) {
  // With equal sizes and unique keys, finding each key of a in b is enough to prove that both hold
  // the same keys.
  if (a.size() != b.size()) return false;
  for (const auto& [khoa, tt] : a) {
    auto it = b.find(khoa);
    if (it == b.end() || it->second.BatTay != tt.BatTay || it->second.Nhan != tt.Nhan ||
        it->second.Gui != tt.Gui || it->second.DiemCuoi != tt.DiemCuoi) {
      return false;
    }
  }
  return true;
}

struct CaDump {
  const char* ten;
  std::string dump;
  BangTrangThai mongDoi;
};

TEST(DocDump, ReadsPeersAsWireGuardPrintsThem) {
  // The first line is skipped whatever it holds, so even eight fields there give no peer. Later
  // lines need seven fields: "k7=\tp\te\ta\t1\t2\t" has six tabs and so an empty seventh field,
  // read as 0, while a line with six fields is dropped. With CRLF the carriage return lands in the
  // eighth field, away from the three numbers.
  const CaDump ca[] = {
      {"empty output", "", {}},
      {"interface line only", kGiaoDien, {}},
      {"interface line alone is never a peer", "A\tB\tC\tD\t1\t2\t3\t4", {}},
      {"two peers, trailing line break and blanks",
       kGiaoDien + dongPeer("k1=", "1700000000", "10", "20") + dongPeer("k2=", "0", "0", "0") +
           "\n  \n",
       {{"k1=", {1700000000, 10, 20, "203.0.113.5:4242"}}, {"k2=", {0, 0, 0, "203.0.113.5:4242"}}}},
      {"CRLF line ends leave the last field only",
       "iface\r\nk1=\tp\te\ta\t5\t6\t7\t25\r\n",
       {{"k1=", {5, 6, 7, "e"}}}},
      {"seven fields accepted, six skipped",
       kGiaoDien + "k7=\tp\te\ta\t1\t2\t3\n" + "k6=\tp\te\ta\t1\t2\n",
       {{"k7=", {1, 2, 3, "e"}}}},
      {"a trailing tab ends an empty seventh field",
       kGiaoDien + "k7=\tp\te\ta\t1\t2\t\n" + "k6=\tp\te\ta\t1\n",
       {{"k7=", {1, 2, 0, "e"}}}},
      {"blank and short lines between peers skipped",
       kGiaoDien + "\n" + "rac\n" + dongPeer("k1=", "1", "2", "3"),
       {{"k1=", {1, 2, 3, "203.0.113.5:4242"}}}},
      {"a repeated key replaces the earlier entry",
       kGiaoDien + dongPeer("k1=", "1", "1", "1") + dongPeer("k1=", "9", "8", "7"),
       {{"k1=", {9, 8, 7, "203.0.113.5:4242"}}}},
      {"endpoints: none, IPv6, and the last one of a repeated key",
       kGiaoDien + "k1=\tp\t(none)\ta\t1\t2\t3\t0\n" +
           "k2=\tp\t[2001:db8::1]:51820\ta\t1\t2\t3\t0\n" +
           "k3=\tp\t198.51.100.7:1\ta\t1\t2\t3\t0\n" + "k3=\tp\t(none)\ta\t1\t2\t3\t0\n",
       {{"k1=", {1, 2, 3, ""}}, {"k2=", {1, 2, 3, "[2001:db8::1]:51820"}}, {"k3=", {1, 2, 3, ""}}}},
  };
  for (const CaDump& c : ca) {
    EXPECT_TRUE(bang(docDump(c.dump), c.mongDoi)) << c.ten;
  }
}

TEST(DocDump, NumbersOutsideTheRulesReadAsZeroOrTheNearestLimit) {
  // The whole field must be a number, with at most one sign. Overflow stops at the nearest limit,
  // so one above kMax reads as kMax, but a stray character wins over overflow: the long run of
  // nines ending in x gives 0, not kMax.
  const std::pair<std::string, int64_t> ca[] = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"007", 7},
      {"9223372036854775807", kMax},
      {"-9223372036854775808", kMin},
      {"9223372036854775808", kMax},
      {"-9223372036854775809", kMin},
      {"123456789012345678901234567890", kMax},
      {"-123456789012345678901234567890", kMin},
      {"", 0},
      {"-", 0},
      {"+", 0},
      {"12x", 0},
      {"x12", 0},
      {" 12", 0},
      {"1_000", 0},
      {"1.5", 0},
      {"0x10", 0},
      {"--1", 0},
      {"99999999999999999999999x", 0},
  };
  for (const auto& [chu, so] : ca) {
    // The same text in each of the three fields; the line is never dropped.
    BangTrangThai b = docDump(kGiaoDien + dongPeer("k=", chu, chu, chu));
    // This must stop the test before the lookups below, because operator[] adds a missing key and
    // a dropped line could then pass as a peer with zeros.
    ASSERT_EQ(b.count("k="), 1u) << chu;
    EXPECT_EQ(b["k="].BatTay, so) << chu;
    EXPECT_EQ(b["k="].Nhan, so) << chu;
    EXPECT_EQ(b["k="].Gui, so) << chu;
  }
}

// Loads that share a dump share its table: a copy is a handle, and a
// change made through one copy never shows in the others.
TEST(BangTrangThai, CopiesShareTheTableAndAChangeCopiesItFirst) {
  // The peers are given as k2 then k1, so the key order checked below cannot come from the input
  // order.
  const BangTrangThai goc =
      docDump(kGiaoDien + dongPeer("k2=", "1", "2", "3") + dongPeer("k1=", "4", "5", "6"));
  BangTrangThai ban = goc;
  // Comparing addresses, not values, shows that the copy did not duplicate the entries.
  EXPECT_EQ(&*ban.begin(), &*goc.begin()) << "a copy holds the same entries";
  std::vector<std::string> khoa;
  for (const auto& [k, p] : goc) khoa.push_back(k);
  EXPECT_EQ(khoa, (std::vector<std::string>{"k1=", "k2="})) << "in key order";

  // The first write changes an existing entry and the second inserts a new key. Neither may reach
  // goc, which keeps Gui at 6 and has no k0=, while ban grows to three entries.
  ban["k1="].Gui = 99;
  ban["k0="].Nhan = 7;
  EXPECT_EQ(goc.at("k1=").Gui, 6);
  EXPECT_EQ(goc.count("k0="), 0u);
  EXPECT_EQ(ban.at("k1=").Gui, 99);
  EXPECT_EQ(ban.begin()->first, "k0=");
  EXPECT_EQ(ban.size(), 3u);
  EXPECT_THROW((void)goc.at("khong"), std::out_of_range);
  EXPECT_TRUE(BangTrangThai().find("k1=") == BangTrangThai().end());
}

// The search compares the keys' first eight bytes as numbers: keys that
// share them, are shorter than them or hold bytes above 0x7f must still be
// found, ordered as strings and, when repeated, keep the last.
TEST(BangTrangThai, KeysSharingTheirFirstEightBytesAreFoundAndOrderedAsTexts) {
  // Four keys begin with the same eight letters, one of them being exactly those eight. The others
  // are a shorter key, the empty key and one whose eighth byte is 0xff, which must sort last
  // because std::string compares bytes as unsigned.
  const std::vector<std::string> khoa = {"AAAAAAAAz=",  "AAAAAAAA", "AAAAAAAAb=", "AAAA",
                                         "AAAAAAA\xff", "",         "AAAAAAAAa="};
  std::string dump = kGiaoDien;
  for (size_t i = 0; i < khoa.size(); ++i) {
    // Each peer's handshake field holds its index, so a lookup that lands on a neighbouring key
    // shows up as a wrong number.
    dump += dongPeer(khoa[i], std::to_string(i), "0", "0");
  }
  // Repeats the key at index 2, so its value must become 99 instead of 2 and the table must still
  // list it once.
  dump += dongPeer("AAAAAAAAb=", "99", "0", "0");
  const BangTrangThai b = docDump(dump);
  std::vector<std::string> thuTu;
  for (const auto& [k, p] : b) thuTu.push_back(k);
  std::vector<std::string> mongDoi = khoa;
  std::sort(mongDoi.begin(), mongDoi.end());
  EXPECT_EQ(thuTu, mongDoi);
  for (size_t i = 0; i < khoa.size(); ++i) {
    ASSERT_EQ(b.count(khoa[i]), 1u) << i;
    EXPECT_EQ(b.at(khoa[i]).BatTay, khoa[i] == "AAAAAAAAb=" ? 99 : static_cast<int64_t>(i)) << i;
  }
  // Near misses: one differs only after the eighth byte, one is a prefix of stored keys, one
  // differs in the eighth byte itself, and "B" sorts after every stored key, so its search runs to
  // the end.
  for (const char* thieu : {"AAAAAAAAc=", "AAAAAAA", "AAAAAAAB", "B"}) {
    EXPECT_EQ(b.count(thieu), 0u) << thieu;
  }
}

}  // namespace
