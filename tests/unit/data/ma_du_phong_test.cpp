// Recovery codes: random, shown as two groups of five, stored only salted and
// hashed, and each found again by what the user types.
#include "data/ma_du_phong.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(MaDuPhong, CodesAreFreshAndStoredOnlyHashed) {
  std::vector<std::string> ma = taoMaDuPhong();
  ASSERT_EQ(ma.size(), kSoMaDuPhong);
  // A set drops duplicates, so equal sizes mean that no code came twice.
  EXPECT_EQ(std::set<std::string>(ma.begin(), ma.end()).size(), ma.size());
  std::vector<std::string> daBam;
  for (const std::string& m : ma) {
    EXPECT_TRUE(std::regex_match(m, std::regex("[A-Za-z2-9]{5}-[A-Za-z2-9]{5}"))) << m;
    daBam.push_back(bamMaDuPhong(m));
    EXPECT_EQ(daBam.back().find(m.substr(0, 5)), std::string::npos) << "never the code itself";
    // The stored form is a 16-character salt, a colon and 64 hex digits, which is 32 bytes of
    // hash.
    EXPECT_TRUE(std::regex_match(daBam.back(), std::regex("[A-Za-z2-9]{16}:[0-9a-f]{64}")));
  }
  EXPECT_NE(bamMaDuPhong(ma[0]), daBam[0]) << "salted: the same code hashes differently";

  struct Ca {
    std::string go;
    // Index of the matching entry in the stored list, or nothing when no entry matches.
    std::optional<size_t> thay;
  };
  // The dash sits at index 5, so taking up again at 6 leaves the ten characters alone.
  const std::string bo = ma[3].substr(0, 5) + ma[3].substr(6);
  const Ca cac[] = {
      {ma[0], 0},
      {ma[7], 7},
      {bo, 3},                                                // without its dash
      {" " + ma[5].substr(0, 5) + " " + ma[5].substr(6), 5},  // blanks
      {ma[2].substr(0, 9), std::nullopt},
      {"AAAAA-AAAAA", std::nullopt},
      {"", std::nullopt},
      {"123456", std::nullopt},
  };
  for (const Ca& ca : cac) EXPECT_EQ(timMaDuPhong(daBam, ca.go), ca.thay) << ca.go;
  // Entries without the salt and hash form are no match and do not stop the search with an error.
  EXPECT_FALSE(timMaDuPhong({"hong", ""}, ma[0])) << "a damaged entry matches nothing";
}

}  // namespace
