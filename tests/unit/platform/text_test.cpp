#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ChuThuong, MapsEveryLetterAndPassesInvalidBytes) {
  const struct {
    std::string vao, ra;
  } ca[] = {
      {"", ""},
      {"Cong Ty ABC 123", "cong ty abc 123"},
      {"ĐẶNG VĂN ÁNH", "đặng văn ánh"},
      {"ỲỶỸỴ ƠƯ Ữ", "ỳỷỹỵ ơư ữ"},
      {"ΣΟΦΊΑ Дом", "σοφία дом"},
      {"đã thường", "đã thường"},
      // Outside the BMP: a surrogate pair on Windows.
      {"A\xF0\x9F\x98\x80Z", "a\xF0\x9F\x98\x80z"},
      // Invalid bytes stay where they were, the letters around them change.
      {"A\377B", "a\377b"},
      {"\xC3", "\xC3"},
      {"Ấ\xE1\xBA", "ấ\xE1\xBA"},
      {"\xED\xA0\x80Q", "\xED\xA0\x80q"},  // an encoded surrogate is not valid
  };
  for (const auto& c : ca) EXPECT_EQ(platform::chuThuong(c.vao), c.ra) << c.vao;
}

}  // namespace
