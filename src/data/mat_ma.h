// Keys, password hashes and random texts. libgcrypt does the cryptography on
// both platforms; it is set up once, silently, on first use.
//
// The one exception to "no mutable state at namespace scope" in this room:
// libgcrypt's initialisation is process-wide and must run exactly once before
// its first use from any task, so a function-local once-flag guards it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/loi.h"

// A WireGuard key pair: 32-byte X25519 keys in standard base64 (44 chars).
struct CapKhoa {
  std::string Rieng;
  std::string Cong;
};

// The 56-character alphabet of random texts, without look-alike characters.
inline constexpr char kBangChu[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";

// A fresh pair: 32 random bytes stored as drawn, public = X25519(private, 9).
KetQua<CapKhoa> taoCapKhoa();

// SHA-256 of salt ":" mk, then 50,000 more rounds over the 32 raw bytes;
// 64 lowercase hex digits.
std::string bamMatKhau(const std::string& mk, const std::string& salt);

// True when mk is the password of these credentials (compared in constant
// time).
bool kiemTraMatKhau(const std::string& mk, const std::string& salt, const std::string& hash);

// n characters of kBangChu, each chosen by a random byte modulo 56.
std::string chuoiNgauNhien(size_t n);

// Primitives used by the above and by the web sessions.
void byteNgauNhien(void* buf, size_t n);       // stops the process if the source fails
std::string sha256(const std::string& bytes);  // 32 raw bytes
// HMAC-SHA-256 of noiDung under khoa: 32 raw bytes.
std::string hmacSha256(const std::string& khoa, const std::string& noiDung);
// HMAC-SHA-1 of noiDung under khoa: 20 raw bytes (the one-time codes of
// data/totp.h; SHA-1 is what authenticator apps compute).
std::string hmacSha1(const std::string& khoa, const std::string& noiDung);
// a == b, in a time that depends on their lengths only.
bool bangNhauDeuThoiGian(const std::string& a, const std::string& b);
std::string maHex(const std::string& bytes);   // lowercase hex
std::string base64(const std::string& bytes);  // standard, with padding
KetQua<std::string> giaiBase64(const std::string& s);
// X25519 (RFC 7748) of a 32-byte scalar and a 32-byte u-coordinate.
KetQua<std::string> x25519(const std::string& vo, const std::string& diem);
