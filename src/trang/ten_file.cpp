/*
 * Builds a file name of plain ASCII from a client's name. The name is folded character by
 * character; if nothing is left, the id is used instead. A device name gets a prefix and is folded
 * again, so the length limit holds there too.
 */
#include "trang/ten_file.h"

#include <string>

#include "data/bo_dau.h"
#include "platform/utf8.h"

namespace web {
namespace {

bool giuNguyen(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '=' || c == '+' || c == '.';
}

std::string catGach(const std::string& s) {
  size_t dau = s.find_first_not_of('-');
  if (dau == std::string::npos) return "";
  return s.substr(dau, s.find_last_not_of('-') + 1 - dau);
}

// Folded, runs of other characters as one "-", trimmed, cut.
std::string gap(const std::string& s) {
  std::string ra;
  bool gach = false;
  for (size_t i = 0; i < s.size();) {
    char32_t c = 0xFFFD;
    size_t n;
    if (!platform::utf8::giaiMa(s, i, c, n)) c = 0xFFFD;
    i += n;
    if (laDauKetHop(c)) continue;  // the rest of a letter written decomposed
    char co = chuCoBan(c);
    if (co == 0 && c < 0x80 && giuNguyen(static_cast<char>(c))) co = static_cast<char>(c);
    if (co == 0) {
      gach = true;
      continue;
    }
    // The "-" waits for the next kept character, so "a / b" gives "a-b".
    if (gach && !ra.empty()) ra.push_back('-');
    gach = false;
    ra.push_back(co);
  }
  // Cutting comes before trimming: with a "-" as 32nd character, the cut leaves it last and
  // catGach drops it, giving 31.
  if (ra.size() > kDoDaiTenTunnel) ra.resize(kDoDaiTenTunnel);
  return catGach(ra);
}

// Windows opens a device for these names, with any extension after them.
bool laTenThietBi(const std::string& ten) {
  // Only the part before the first "." counts: "nul.txt" is compared as "NUL".
  std::string goc = ten.substr(0, ten.find('.'));
  for (char& c : goc) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (const char* t : {"CON", "PRN", "AUX", "NUL"}) {
    if (goc == t) return true;
  }
  return goc.size() == 4 && (goc.compare(0, 3, "COM") == 0 || goc.compare(0, 3, "LPT") == 0) &&
         goc[3] >= '0' && goc[3] <= '9';
}

}  // namespace

std::string antoanTenFile(const std::string& ten, const std::string& id) {
  std::string ra = gap(ten);
  if (ra.empty()) ra = gap("khach-" + id);
  if (laTenThietBi(ra)) ra = gap("khach-" + ra);
  return ra;
}

}  // namespace web
