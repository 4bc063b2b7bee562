#include "data/bo_dau.h"

#include <unordered_map>

#include "platform/text.h"
#include "platform/utf8.h"

namespace {

// Every letter with a diacritic, in both cases, after the base it reduces to.
const char* const kBangChu[] = {
    "aàáảãạăằắẳẵặâầấẩẫậÀÁẢÃẠĂẰẮẲẴẶÂẦẤẨẪẬäåāąÄÅĀĄ",
    "eèéẻẽẹêềếểễệÈÉẺẼẸÊỀẾỂỄỆëēęěËĒĘĚ",
    "iìíỉĩịÌÍỈĨỊïîīÏÎĪ",
    "oòóỏõọôồốổỗộơờớởỡợÒÓỎÕỌÔỒỐỔỖỘƠỜỚỞỠỢöøōÖØŌ",
    "uùúủũụưừứửữựÙÚỦŨỤƯỪỨỬỮỰüûūůÜÛŪŮ",
    "yỳýỷỹỵỲÝỶỸỴÿŸ",
    "dđĐďĎ",
    "cçćčÇĆČ",
    "nñńňÑŃŇ",
    "sśšŚŠ",
    "zźżžŹŻŽ",
    "rřŘ",
    "tťŤ",
    "lłŁ",
};

const std::unordered_map<char32_t, char>& bangBoDau() {
  static const std::unordered_map<char32_t, char> bang = [] {
    std::unordered_map<char32_t, char> b;
    for (const char* dong : kBangChu) {
      std::string s = dong;
      for (size_t i = 1; i < s.size();) {
        char32_t c;
        size_t n;
        if (platform::utf8::giaiMa(s, i, c, n)) b.emplace(c, s[0]);
        i += n;
      }
    }
    return b;
  }();
  return bang;
}

bool laDauKetHop(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

}  // namespace

std::string boDau(const std::string& s) {
  const auto& bang = bangBoDau();
  std::string ra;
  ra.reserve(s.size());
  bool conChuKhac = false;  // a character left for the Unicode mapping
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ra.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : static_cast<char>(b));
      ++i;
      continue;
    }
    char32_t c;
    size_t n;
    if (!platform::utf8::giaiMa(s, i, c, n)) {
      ra.push_back(s[i]);
    } else if (auto it = bang.find(c); it != bang.end()) {
      ra.push_back(it->second);
    } else if (!laDauKetHop(c)) {
      ra.append(s, i, n);
      conChuKhac = true;
    }
    i += n;
  }
  return conChuKhac ? platform::chuThuong(ra) : ra;
}
