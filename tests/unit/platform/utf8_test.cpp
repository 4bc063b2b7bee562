// Counting characters of UTF-8 texts, valid or not, and telling them apart.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SoKyTu, CountsCodePointsAndEachInvalidByteAsOne) {
  const struct {
    std::string s;
    size_t n;
  } bang[] = {
      {"", 0},
      {"abc", 3},
      {"Đặng Văn Ánh", 12},
      {"\xF0\x9F\x98\x80", 1},  // outside the BMP
      {"\xC3", 1},              // a lead byte whose sequence was cut
      {"\x80\x80", 2},          // continuation bytes without a lead
      {"\xC0\x80", 2},          // an overlong NUL is two bad bytes
      {"\xED\xA0\x80", 3},      // an encoded surrogate
      {"a\xE1\xBA"
       "b",
       4},  // a cut sequence before a letter
      {std::string("\0\0", 2), 2},
  };
  for (const auto& c : bang) EXPECT_EQ(platform::utf8::soKyTu(c.s), c.n) << c.s;
}

TEST(HopLe, OnlyTextsOfValidSequencesAreValid) {
  const struct {
    std::string s;
    bool hopLe;
  } bang[] = {
      {"", true},
      {"Đặng Văn Ánh", true},
      {"\xF0\x9F\x98\x80", true},
      {"bad\xFFname", false},
      {"bad\xFEname", false},
      {"\xC3", false},  // cut at the end
      {"\xE1\xBA"
       "b",
       false},                      // cut before a letter
      {"\x80", false},              // a continuation byte alone
      {"\xC0\x80", false},          // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
  };
  for (const auto& c : bang) EXPECT_EQ(platform::utf8::hopLe(c.s), c.hopLe) << c.s;
}

}  // namespace
