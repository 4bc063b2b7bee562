// The text searches and name comparisons match on: lower case, without
// Vietnamese diacritics.
#include "data/bo_dau.h"

#include <gtest/gtest.h>

namespace {

TEST(BoDau, FoldsCaseAndDiacriticsAsAVietnameseReaderMatches) {
  struct Ca {
    const char* vao;
    const char* ra;
  };
  const Ca cac[] = {
      {"Công ty", "cong ty"},
      {"CÔNG TY TNHH", "cong ty tnhh"},
      {"Đà Nẵng", "da nang"},
      {"đường", "duong"},
      {"Nguyễn Thị Hường", "nguyen thi huong"},
      {"ỲÝỶỸỴ ỳýỷỹỵ", "yyyyy yyyyy"},
      {"Ơ Ư ờ ữ", "o u o u"},
      // Decomposed text: a base letter and combining marks.
      {"Co\xCC\x82ng ty", "cong ty"},
      {"O\xCC\x9B\xCC\x80", "o"},
      // Other letters keep the Unicode lower-case mapping.
      {"Ωμέγα ПРИВЕТ", "ωμέγα привет"},
      {"10.0.1.2 / #A-B_c", "10.0.1.2 / #a-b_c"},
      {"", ""},
      // A byte that is not UTF-8 passes as it is.
      {"A\xFF"
       "B",
       "a\xFF"
       "b"},
  };
  for (const Ca& ca : cac) EXPECT_EQ(boDau(ca.vao), ca.ra) << ca.vao;
}

TEST(BoDau, EveryVietnameseVowelWithEachToneFoldsToItsBase) {
  const char* const nhom[][2] = {
      {"aàáảãạăằắẳẵặâầấẩẫậAÀÁẢÃẠĂẰẮẲẴẶÂẦẤẨẪẬ", "a"},
      {"eèéẻẽẹêềếểễệEÈÉẺẼẸÊỀẾỂỄỆ", "e"},
      {"iìíỉĩịIÌÍỈĨỊ", "i"},
      {"oòóỏõọôồốổỗộơờớởỡợOÒÓỎÕỌÔỒỐỔỖỘƠỜỚỞỠỢ", "o"},
      {"uùúủũụưừứửữựUÙÚỦŨỤƯỪỨỬỮỰ", "u"},
      {"yỳýỷỹỵYỲÝỶỸỴ", "y"},
      {"dđDĐ", "d"},
  };
  for (const auto& n : nhom) {
    std::string ra = boDau(n[0]);
    EXPECT_EQ(ra.find_first_not_of(n[1]), std::string::npos) << n[0] << " -> " << ra;
  }
}

}  // namespace
