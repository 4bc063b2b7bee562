// The strict decimal reader every caller builds its own rule on.
#include "platform/so_nguyen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// With these bounds a refusal can only come from the shape of the text or from 64-bit overflow,
// not from the caller's range.
constexpr int64_t kNho = std::numeric_limits<int64_t>::min();
constexpr int64_t kLon = std::numeric_limits<int64_t>::max();

// Both bounds are inclusive: in 0 to 10, "10" is read and "11" gives nullopt. The range applies to
// the value, not the spelling, so "00080" is 80 and "-0" is 0, which passes a lower bound of 0.
TEST(DocSoNguyen, DigitsOnlyWithinTheRange) {
  const struct {
    // A std::string keeps the row of two bytes, 5 and NUL, whole; as a C string it would end at
    // the NUL and read as a valid 5.
    std::string s;
    int64_t nho, lon;
    std::optional<int64_t> ra;
  } bang[] = {
      {"0", 0, 10, 0},
      {"7", 0, 10, 7},
      {"10", 0, 10, 10},
      {"11", 0, 10, std::nullopt},
      {"-1", 0, 10, std::nullopt},
      {"-0", 0, 10, 0},
      {"-5", -10, 10, -5},
      {"00080", 1, 65535, 80},
      {"9223372036854775807", kNho, kLon, kLon},
      {"-9223372036854775808", kNho, kLon, kNho},
      // Too large for 64 bits: refused, never thrown.
      {"9223372036854775808", kNho, kLon, std::nullopt},
      {"-9223372036854775809", kNho, kLon, std::nullopt},
      {"99999999999999999999999999999", kNho, kLon, std::nullopt},
      // Nothing around the number.
      {"", kNho, kLon, std::nullopt},
      {"-", kNho, kLon, std::nullopt},
      {"+5", kNho, kLon, std::nullopt},
      {" 5", kNho, kLon, std::nullopt},
      {"5 ", kNho, kLon, std::nullopt},
      {"5x", kNho, kLon, std::nullopt},
      {"0x10", kNho, kLon, std::nullopt},
      {"1e3", kNho, kLon, std::nullopt},
      {"--5", kNho, kLon, std::nullopt},
      {std::string("5\0", 2), kNho, kLon, std::nullopt},
      {"٣", kNho, kLon, std::nullopt},  // an Arabic-Indic digit is no digit here
  };
  for (const auto& c : bang) {
    EXPECT_EQ(platform::docSoNguyen(c.s, c.nho, c.lon), c.ra) << c.s;
  }
}

// laDangSoNguyen judges only the form, an optional minus and then digits. A row of nines too long
// for 64 bits therefore passes here, though docSoNguyen refuses such a number.
TEST(DocSoNguyen, ShapeIsTheSameWhateverTheSize) {
  const struct {
    const char* s;
    bool dung;
  } bang[] = {
      {"0", true},   {"-12", true},  {"99999999999999999999999", true},
      {"", false},   {"-", false},   {"+1", false},
      {"1-", false}, {"1 2", false},
  };
  for (const auto& c : bang) EXPECT_EQ(platform::laDangSoNguyen(c.s), c.dung) << c.s;
}

}  // namespace
