// The downloaded file's name: what WireGuard for Windows accepts as a tunnel
// name (a-z A-Z 0-9 _ = + . -, 1 to 32 characters, no device name).
#include "trang/ten_file.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "data/bo_dau.h"

namespace {

// Checks by tables how names are folded: antoanTenFile makes a tunnel name out of a client's name
// and id, and boDau makes a key for comparing names. The rows do not depend on each other. A name
// that leaves nothing usable becomes "khach-" plus the id, while a device name keeps its text
// behind the same prefix.
TEST(TenFile, NamesFoldToATunnelNameWireGuardAccepts) {
  const struct {
    const char* moTa;
    std::string ten;
    std::string id;
    std::string ra;
  } cac[] = {
      {"Vietnamese name", "Kế toán - Nguyễn Thị Ngọc Ánh", "a1", "Ke-toan-Nguyen-Thi-Ngoc-Anh"},
      {"d with stroke", "Đội Đường dây đỏ", "a1", "Doi-Duong-day-do"},
      {"every tone on every vowel", "ằắẳẵặ ầấẩẫậ ềếểễệ ìíỉĩị ờớởỡợ ồốổỗộ ừứửữự ỳýỷỹỵ", "a1",
       "aaaaa-aaaaa-eeeee-iiiii-ooooo-oo"},
      {"capitals with tones", "ỨNG DỤNG ƯU TIÊN", "a1", "UNG-DUNG-UU-TIEN"},
      {"decomposed letters", "Nguye\xcc\x82\xcc\x83n A\xcc\x81nh", "a1", "Nguyen-Anh"},
      {"allowed symbols stay", "a_b=c+d.e-f", "a1", "a_b=c+d.e-f"},
      {"runs and ends trimmed", "  --Công ty (A) & B!!  ", "a1", "Cong-ty-A-B"},
      {"Windows' forbidden characters", "a/b:c\"d\"\\e*?<>|", "a1", "a-b-c-d-e"},
      {"control characters", "x\r\nSet-Cookie: y", "a1", "x-Set-Cookie-y"},
      {"only symbols", "!!! ??? ###", "Ab3kX9", "khach-Ab3kX9"},
      {"letters of other scripts", "会计部 Бухгалтерия", "Ab3kX9", "khach-Ab3kX9"},
      {"empty name, odd id", "", "a b/c", "khach-a-b-c"},
      {"invalid UTF-8",
       "a\xff\xfe"
       "b",
       "a1", "a-b"},
      {"200 characters", std::string(200, 'x'), "a1", std::string(32, 'x')},
      {"cut then trimmed", std::string(31, 'y') + " z", "a1", std::string(31, 'y')},
      {"long Vietnamese name", "Công ty TNHH Thương mại Dịch vụ Xuất nhập khẩu Hải Phòng", "a1",
       "Cong-ty-TNHH-Thuong-mai-Dich-vu"},
      {"device name", "CON", "a1", "khach-CON"},
      {"device name, lower case", "nul", "a1", "khach-nul"},
      {"device name with an extension", "Com1.txt", "a1", "khach-Com1.txt"},
      {"device name after folding", "LPT9 !", "a1", "khach-LPT9"},
      {"a device name's prefix is no device", "CONSOLE", "a1", "CONSOLE"},
      {"COM without a digit", "COMX", "a1", "COMX"},
  };
  // This test is separate from the expected column, so a wrong expectation in the table cannot let
  // a bad name through.
  const std::regex hopLe("[a-zA-Z0-9_=+.-]{1,32}");
  for (const auto& ca : cac) {
    // The cut to 32 comes before the last trim: 31 y's and " z" fold to 33 characters, the cut
    // leaves a '-' at the end, and trimming it gives 31.
    std::string ra = web::antoanTenFile(ca.ten, ca.id);
    EXPECT_EQ(ra, ca.ra) << ca.moTa;
    EXPECT_TRUE(std::regex_match(ra, hopLe)) << ca.moTa << ": " << ra;
  }
}

// Both sides are folded and the keys compared. Composed and decomposed letters must meet in one
// key, while blanks and letters of other scripts still count: "Công tyA" differs from "Công ty A",
// and "会计" from "会计部".
TEST(BoDau, NamesCompareWithoutCaseAndDiacritics) {
  const struct {
    std::string a, b;
    bool giong;
  } cac[] = {
      {"Công ty A", "cong ty a", true}, {"ĐỨC THỊNH", "Đức Thịnh", true},
      {"Duc Thinh", "Đức Thịnh", true}, {"Nguye\xcc\x82\xcc\x83n", "Nguyễn", true},
      {"会计部", "会计部", true},       {"Công ty A", "Công ty B", false},
      {"Công ty A", "Công tyA", false}, {"会计部", "会计", false},
  };
  for (const auto& ca : cac) {
    EXPECT_EQ(boDau(ca.a) == boDau(ca.b), ca.giong) << ca.a << " / " << ca.b;
  }
}

}  // namespace
