#include "data/bo_dau.h"

#include "platform/text.h"
#include "platform/utf8.h"

namespace {

// Base letters by code point, '*' for a character that is not a letter.
// U+00C0..U+00FF (Latin-1).
constexpr char kLatin1[] =
    "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTs"
    "aaaaaaaceeeeiiiidnooooo*ouuuuyty";
// U+0100..U+017F (Latin Extended-A: ă, đ, ĩ, ũ among them).
constexpr char kMoRongA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// U+1EA0..U+1EF9 (Latin Extended Additional: the Vietnamese letters with a
// tone mark), upper and lower case in turn.
constexpr char kTiengViet[] =
    "AaAaAaAaAaAaAaAaAaAaAaAa"  // ạ ả ấ ầ ẩ ẫ ậ ắ ằ ẳ ẵ ặ
    "EeEeEeEeEeEeEeEe"          // ẹ ẻ ẽ ế ề ể ễ ệ
    "IiIi"                      // ỉ ị
    "OoOoOoOoOoOoOoOoOoOoOoOo"  // ọ ỏ ố ồ ổ ỗ ộ ớ ờ ở ỡ ợ
    "UuUuUuUuUuUuUu"            // ụ ủ ứ ừ ử ữ ự
    "YyYyYyYy";                 // ỳ ỵ ỷ ỹ

char tuBang(const char* bang, char32_t dau, size_t soMuc, char32_t c) {
  if (c < dau || c >= dau + soMuc) return 0;
  char ra = bang[c - dau];
  return ra == '*' ? 0 : ra;
}

}  // namespace

char chuCoBan(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    return static_cast<char>(c);
  }
  if (char ra = tuBang(kLatin1, 0xC0, sizeof kLatin1 - 1, c)) return ra;
  if (char ra = tuBang(kMoRongA, 0x100, sizeof kMoRongA - 1, c)) return ra;
  if (c == 0x1A0 || c == 0x1A1) return c == 0x1A0 ? 'O' : 'o';  // ơ
  if (c == 0x1AF || c == 0x1B0) return c == 0x1AF ? 'U' : 'u';  // ư
  return tuBang(kTiengViet, 0x1EA0, sizeof kTiengViet - 1, c);
}

bool laDauKetHop(char32_t c) { return c >= 0x300 && c <= 0x36F; }

std::string boDau(const std::string& s) {
  std::string ra;
  boDauVao(s, ra);
  return ra;
}

void boDauVao(const std::string& s, std::string& ra) {
  ra.clear();
  ra.reserve(s.size());
  bool conChuKhac = false;  // a character left for the Unicode lower-case mapping
  for (size_t i = 0; i < s.size();) {
    // ASCII, most of any name, without decoding: a letter in lower case,
    // anything else as it is.
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ra.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b));
      ++i;
      continue;
    }
    char32_t c;
    size_t n;
    if (!platform::utf8::giaiMa(s, i, c, n)) {
      ra.push_back(s[i]);
    } else if (char co = chuCoBan(c)) {
      ra.push_back(co >= 'A' && co <= 'Z' ? static_cast<char>(co - 'A' + 'a') : co);
    } else if (!laDauKetHop(c)) {
      ra.append(s, i, n);
      conChuKhac = conChuKhac || c >= 0x80;
    }
    i += n;
  }
  if (conChuKhac) ra = platform::chuThuong(ra);
}
