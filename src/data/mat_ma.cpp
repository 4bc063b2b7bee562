/*
 * Wraps libgcrypt for hashes, HMACs, X25519 and random bytes, and writes hex and base64 by hand.
 * Functions that call the library directly run khoiDong first, so callers have no set-up step to
 * remember. byteNgauNhien feeds both new key pairs and random texts; kiemTraMatKhau recomputes
 * bamMatKhau and compares the hex digits. Key and base64 failures come back in a KetQua, a failed
 * HMAC as an empty text, while a library that is too old ends the process.
 */
#include "data/mat_ma.h"

#include <gcrypt.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// libgcrypt's own messages (the Windows entropy gatherer's "diskperf" note
// among them) must never reach the console.
void imLang(void*, int, const char*, va_list) {}

// call_once makes tasks that arrive together wait until the first has finished the set-up; later
// calls pass straight through.
void khoiDong() {
  static std::once_flag co;
  std::call_once(co, [] {
    gcry_set_log_handler(imLang, nullptr);
    // gcry_check_version also starts the library's own initialisation, so it must precede the
    // control calls below. It returns null when the library found at run time is older than the
    // headers compiled against.
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) {
      std::fputs("libgcrypt qua cu\n", stderr);
      std::abort();
    }
    // Memory options must be settled before initialisation is declared finished, so these two
    // calls keep this order.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

void byteNgauNhien(void* buf, size_t n) {
  khoiDong();
  // gcry_randomize never returns short: on a failing source it terminates.
  gcry_randomize(buf, n, GCRY_STRONG_RANDOM);
}

std::string sha256(const std::string& bytes) {
  khoiDong();
  std::string ra(32, '\0');
  gcry_md_hash_buffer(GCRY_MD_SHA256, ra.data(), bytes.data(), bytes.size());
  return ra;
}

namespace {

std::string hmac(int thuatToan, size_t doDai, const std::string& khoa, const std::string& noiDung) {
  khoiDong();
  std::string ra(doDai, '\0');
  size_t n = ra.size();
  gcry_mac_hd_t h = nullptr;
  // HMAC takes any key and cannot fail but for memory; a failure gives an
  // empty text, which no check accepts.
  if (gcry_mac_open(&h, thuatToan, 0, nullptr) != 0) return "";
  // The chain stops at its first failure. n goes in as the room in ra and comes back as the bytes
  // written, so a doDai larger than the algorithm's output is also a failure. The handle is closed
  // either way.
  bool tot = gcry_mac_setkey(h, khoa.data(), khoa.size()) == 0 &&
             gcry_mac_write(h, noiDung.data(), noiDung.size()) == 0 &&
             gcry_mac_read(h, ra.data(), &n) == 0 && n == ra.size();
  gcry_mac_close(h);
  return tot ? ra : "";
}

}  // namespace

std::string hmacSha256(const std::string& khoa, const std::string& noiDung) {
  return hmac(GCRY_MAC_HMAC_SHA256, 32, khoa, noiDung);
}

std::string hmacSha1(const std::string& khoa, const std::string& noiDung) {
  return hmac(GCRY_MAC_HMAC_SHA1, 20, khoa, noiDung);
}

bool bangNhauDeuThoiGian(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char khac = 0;
  // Differences are gathered over the full length with no early exit, so the time does not tell
  // where the first one lies.
  for (size_t i = 0; i < a.size(); ++i) khac |= static_cast<unsigned char>(a[i] ^ b[i]);
  return khac == 0;
}

std::string maHex(const std::string& bytes) {
  static const char hex[] = "0123456789abcdef";
  std::string ra;
  ra.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    ra.push_back(hex[c >> 4]);
    ra.push_back(hex[c & 15]);
  }
  return ra;
}

// Hand-written: libgcrypt has no base64, and this is a dozen lines.
std::string base64(const std::string& bytes) {
  std::string ra;
  size_t i = 0;
  // The inner cast matters where char is signed: a byte such as 0xFF would otherwise widen with
  // its upper bits set and spoil its neighbours in v.
  auto b = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = b(i) << 16 | b(i + 1) << 8 | b(i + 2);
    ra += {kB64[v >> 18], kB64[v >> 12 & 63], kB64[v >> 6 & 63], kB64[v & 63]};
  }
  // One byte left gives two digits and two pads: "M" is 77, whose top six bits are 19 ('T') and
  // whose low two bits, shifted up, are 16 ('Q'), hence "TQ==".
  if (bytes.size() - i == 1) {
    unsigned v = b(i) << 16;
    ra += {kB64[v >> 18], kB64[v >> 12 & 63], '=', '='};
  } else if (bytes.size() - i == 2) {
    unsigned v = b(i) << 16 | b(i + 1) << 8;
    ra += {kB64[v >> 18], kB64[v >> 12 & 63], kB64[v >> 6 & 63], '='};
  }
  return ra;
}

// Strict decoding: no blanks or line breaks, and the length must be a multiple of four. Empty
// input decodes to an empty text without error.
KetQua<std::string> giaiBase64(const std::string& s) {
  if (s.size() % 4 != 0) return {"", Loi("base64 sai do dai")};
  std::string ra;
  unsigned v = 0;
  int bit = 0;
  size_t dem = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '=') {
      // Padding may stand in the last two places only, and a '=' in the last place but one needs
      // another after it.
      if (i + 2 < s.size() || (i + 1 < s.size() && s[i + 1] != '=')) {
        return {"", Loi("base64 sai dau '='")};
      }
      ++dem;
      continue;
    }
    // strchr also finds the terminating zero, so a zero byte in the input has to be ruled out
    // first.
    const char* p = c ? std::strchr(kB64, c) : nullptr;
    if (p == nullptr || dem > 0) return {"", Loi("base64 co ky tu la")};
    v = v << 6 | static_cast<unsigned>(p - kB64);
    bit += 6;
    // v keeps shifting and its oldest bits fall off the top; only the lowest bit + 8 matter here.
    // For "TQ==", v is 19 * 64 + 16 = 1232 with 12 bits, and 1232 >> 4 is 77, "M"; the four bits
    // left over are dropped.
    if (bit >= 8) {
      bit -= 8;
      ra.push_back(static_cast<char>(v >> bit & 0xFF));
    }
  }
  return {ra, Loi()};
}

KetQua<std::string> x25519(const std::string& vo, const std::string& diem) {
  khoiDong();
  if (vo.size() != 32 || diem.size() != 32) return {"", Loi("khoa X25519 phai dai 32 byte")};
  unsigned char ra[32];
  gpg_error_t e =
      gcry_ecc_mul_point(GCRY_ECC_CURVE25519, ra, reinterpret_cast<const unsigned char*>(vo.data()),
                         reinterpret_cast<const unsigned char*>(diem.data()));
  if (e != 0) return {"", Loi(std::string("X25519 loi: ") + gcry_strerror(e))};
  return {std::string(reinterpret_cast<char*>(ra), 32), Loi()};
}

KetQua<CapKhoa> taoCapKhoa() {
  std::string rieng(32, '\0');
  byteNgauNhien(rieng.data(), rieng.size());
  std::string diemGoc(32, '\0');
  // X25519 coordinates are little-endian, so the base point 9 has its value in the first byte.
  diemGoc[0] = 9;
  KetQua<std::string> cong = x25519(rieng, diemGoc);
  if (cong.loi) return {{}, cong.loi};
  return {{base64(rieng), base64(cong.giaTri)}, Loi()};
}

std::string bamMatKhau(const std::string& mk, const std::string& salt) {
  khoiDong();
  std::string dauVao = salt + ":" + mk;
  unsigned char h[32];
  gcry_md_hash_buffer(GCRY_MD_SHA256, h, dauVao.data(), dauVao.size());
  // Each round hashes the raw digest in place, not its hex form. The round count and the "salt:mk"
  // layout are part of the stored format: changing either makes existing hashes stop matching.
  for (int i = 0; i < 50000; ++i) gcry_md_hash_buffer(GCRY_MD_SHA256, h, h, sizeof h);
  return maHex(std::string(reinterpret_cast<char*>(h), sizeof h));
}

bool kiemTraMatKhau(const std::string& mk, const std::string& salt, const std::string& hash) {
  std::string tinh = bamMatKhau(mk, salt);
  // tinh is 64 lowercase hex digits, so an empty or shortened stored hash matches no password.
  if (tinh.size() != hash.size()) return false;
  unsigned char khac = 0;
  for (size_t i = 0; i < tinh.size(); ++i) khac |= static_cast<unsigned char>(tinh[i] ^ hash[i]);
  return khac == 0;
}

std::string chuoiNgauNhien(size_t n) {
  std::string b(n, '\0');
  byteNgauNhien(b.data(), n);
  std::string ra(n, '\0');
  // The cast keeps the index from going negative where char is signed. Byte 60 gives 60 % 56 = 4,
  // the letter 'E'.
  for (size_t i = 0; i < n; ++i) ra[i] = kBangChu[static_cast<unsigned char>(b[i]) % 56];
  return ra;
}
