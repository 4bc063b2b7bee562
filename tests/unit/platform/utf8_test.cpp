// Counting characters of UTF-8 texts, valid or not.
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

}  // namespace
