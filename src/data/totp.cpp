/*
 * Makes and checks time-based one-time codes. Secrets travel as base32 text and are decoded to raw
 * bytes only for the HMAC; a moment becomes a step through buocTotp, and khopTotp compares the
 * entered code with those of the steps around it.
 */
#include "data/totp.h"

#include <cstring>

#include "data/mat_ma.h"
#include "platform/url.h"

namespace {

const char kB32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

}  // namespace

std::string base32(const std::string& bytes) {
  std::string ra;
  uint32_t v = 0;
  int bit = 0;
  for (unsigned char c : bytes) {
    // Old high bits run off the top of v harmlessly, as only the lowest `bit` bits are still to be
    // written.
    v = (v << 8) | c;
    bit += 8;
    while (bit >= 5) {
      bit -= 5;
      ra.push_back(kB32[(v >> bit) & 31]);
    }
  }
  // Left-over bits are filled with zeros on the right: the byte FF gives 31 and then 28, so "74".
  if (bit > 0) ra.push_back(kB32[(v << (5 - bit)) & 31]);
  return ra;
}

KetQua<std::string> giaiBase32(const std::string& s) {
  std::string ra;
  uint32_t v = 0;
  int bit = 0;
  for (char c : s) {
    if (c == ' ' || c == '=') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // strchr also finds the terminating zero, so a zero byte in the text has to be refused before
    // it.
    const char* p = c ? std::strchr(kB32, c) : nullptr;
    if (p == nullptr) return {"", Loi("base32 co ky tu la")};
    v = (v << 5) | static_cast<uint32_t>(p - kB32);
    bit += 5;
    if (bit >= 8) {
      bit -= 8;
      ra.push_back(static_cast<char>((v >> bit) & 0xFF));
    }
  }
  // Fewer than 8 bits left over are dropped: "74" carries 10 bits and gives back the one byte FF.
  return {ra, Loi()};
}

std::string taoKhoaTotp() {
  std::string khoa(kDoDaiKhoaTotp, '\0');
  byteNgauNhien(khoa.data(), khoa.size());
  return base32(khoa);
}

int64_t buocTotp(int64_t unixGiay) {
  // Floor, so that a moment before 1970 (a broken clock) is not step 0's.
  int64_t b = unixGiay / kGiayMotBuocTotp;
  // Division truncates toward zero: second -1 gives 0 with remainder -1, hence step -1, while -30
  // divides evenly and stays -1.
  return (unixGiay % kGiayMotBuocTotp < 0) ? b - 1 : b;
}

std::string maTotp(const std::string& khoa, int64_t buoc, int soChu) {
  std::string dem(8, '\0');
  uint64_t u = static_cast<uint64_t>(buoc);
  // The counter goes into the HMAC as 8 bytes, highest first.
  for (int i = 7; i >= 0; --i, u >>= 8) dem[i] = static_cast<char>(u & 0xFF);
  std::string h = hmacSha1(khoa, dem);
  if (h.size() != 20) return "";
  // Dynamic truncation (RFC 4226 5.3).
  int lech = static_cast<unsigned char>(h[19]) & 0x0F;
  // lech is at most 15, so the last byte read is h[18]. Masking the top bit leaves a 31-bit
  // number.
  uint32_t so = (static_cast<uint32_t>(static_cast<unsigned char>(h[lech]) & 0x7F) << 24) |
                (static_cast<uint32_t>(static_cast<unsigned char>(h[lech + 1])) << 16) |
                (static_cast<uint32_t>(static_cast<unsigned char>(h[lech + 2])) << 8) |
                static_cast<uint32_t>(static_cast<unsigned char>(h[lech + 3]));
  uint32_t mod = 1;
  for (int i = 0; i < soChu; ++i) mod *= 10;
  std::string ra = std::to_string(so % mod);
  // The remainder 1234 becomes "001234".
  return std::string(static_cast<size_t>(soChu) - ra.size(), '0') + ra;
}

std::optional<int64_t> khopTotp(const std::string& khoaBase32, const std::string& ma,
                                int64_t buoc) {
  std::string so;
  for (char c : ma) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return std::nullopt;
    so.push_back(c);
  }
  if (so.size() != static_cast<size_t>(kSoChuTotp)) return std::nullopt;
  KetQua<std::string> khoa = giaiBase32(khoaBase32);
  if (khoa.loi || khoa.giaTri.empty()) return std::nullopt;
  std::optional<int64_t> khop;
  // Every step is computed and compared alike, whichever matches.
  for (int64_t b = buoc - 1; b <= buoc + 1; ++b) {
    // maTotp stands before the !khop test so that a match already found does not skip the later
    // steps. The earliest matching step is kept.
    if (bangNhauDeuThoiGian(maTotp(khoa.giaTri, b), so) && !khop) khop = b;
  }
  return khop;
}

std::string urlOtpauth(const std::string& user, const std::string& khoaBase32) {
  // The secret goes in unescaped, which suits base32's letters and digits.
  return "otpauth://totp/ZEK%20VPN:" + platform::maHoaPhanTram(user, "-._~") +
         "?secret=" + khoaBase32 + "&issuer=ZEK%20VPN";
}
