#include "platform/dau_ra.h"

#include <cstring>
#include <string>

#include "platform/utf8.h"

namespace platform {
namespace {

constexpr size_t kDoDaiKhoa = 43;  // base64 of 32 bytes, before its "="

// Of either alphabet: a tool may print a key in the URL-safe one (- and _).
bool laBase64(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '-' || c == '_';
}

// The 43rd character of a 32-byte key carries 4 bits and two zero bits.
bool laKyTuCuoiKhoa(char c) { return std::strchr("AEIMQUYcgkosw048", c) != nullptr; }

// The program's own file name, as users know it ("wg.exe"), not its folder.
std::string tenFile(const std::string& chuongTrinh) {
  size_t cat = chuongTrinh.find_last_of("/\\");
  return cat == std::string::npos ? chuongTrinh : chuongTrinh.substr(cat + 1);
}

// 60000 -> "60", 1500 -> "1.5", 250 -> "0.25".
std::string soGiay(std::chrono::milliseconds thoiHan) {
  long long ms = thoiHan.count();
  std::string ra = std::to_string(ms / 1000);
  long long le = ms % 1000;
  if (le == 0) return ra;
  std::string phan = std::to_string(le);
  // Leading zeros lost by to_string come back before the trailing ones go: 1050 ms leaves 50,
  // padded to "050", cut to "05", giving "1.05".
  phan.insert(0, 3 - phan.size(), '0');
  while (phan.back() == '0') phan.pop_back();
  return ra + "." + phan;
}

}  // namespace

std::string anKhoa(const std::string& s) {
  std::string ra;
  size_t i = 0;
  while (i < s.size()) {
    if (!laBase64(s[i])) {
      ra += s[i++];
      continue;
    }
    size_t dau = i;
    while (i < s.size() && laBase64(s[i])) ++i;
    size_t dai = i - dau;
    size_t dem = 0;
    while (dem < 2 && i + dem < s.size() && s[i + dem] == '=') ++dem;
    if (dai > kDoDaiKhoa || (dai == kDoDaiKhoa && (dem > 0 || laKyTuCuoiKhoa(s[i - 1])))) {
      // A key glued to other characters, a key in hex (64 digits) or any
      // longer run may hold a key: hidden whole, with its padding.
      ra += kKhoaDaAn;
      i += dem;
    } else {
      ra.append(s, dau, dai);
    }
  }
  return ra;
}

std::string moTaLoiLenh(const KetQua<std::string>& kq) {
  const std::string& dauRa = kq.giaTri;
  size_t cat = dauRa.size();
  std::string duoi;
  if (cat > kDauRaMoTaToiDa) {
    // Cut before the keys are hidden, so that a key is never hidden and then
    // cut: a run of key characters that the cut passes through goes whole.
    cat = kDauRaMoTaToiDa;
    while (cat > 0 && (laBase64(dauRa[cat - 1]) || dauRa[cat - 1] == '=')) --cat;
    // Nor is a character of several bytes cut in two.
    while (cat > 0 && (static_cast<unsigned char>(dauRa[cat]) & 0xC0) == 0x80) --cat;
    duoi = "... (" + std::to_string(dauRa.size()) + " byte)";
  }
  // A tool may write in a code page of its own: its bytes must not break the
  // page or the log that the text reaches.
  return kq.loi.text() + " - " + utf8::thayByteHong(anKhoa(dauRa.substr(0, cat))) + duoi;
}

Loi loiHetThoiGian(const std::string& chuongTrinh, std::chrono::milliseconds thoiHan) {
  return Loi(tenFile(chuongTrinh) + " het thoi gian sau " + soGiay(thoiHan) + " giay");
}

Loi loiQuaDauRa(const std::string& chuongTrinh, size_t gioiHan) {
  constexpr size_t kMiB = size_t{1} << 20;
  // 1048576 gives "1 MiB", 1572864 stays "1572864 byte", and 0 stays in bytes although it divides
  // evenly.
  std::string co = gioiHan % kMiB == 0 && gioiHan > 0 ? std::to_string(gioiHan / kMiB) + " MiB"
                                                      : std::to_string(gioiHan) + " byte";
  return Loi(tenFile(chuongTrinh) + " ghi ra hon " + co);
}

}  // namespace platform
