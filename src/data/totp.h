// Time-based one-time codes (RFC 6238): HMAC-SHA-1 over the count of
// 30-second steps since 1970, cut to 6 decimal digits (RFC 4226), as every
// authenticator app computes them from a secret it reads as base32.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/loi.h"

inline constexpr int64_t kGiayMotBuocTotp = 30;
inline constexpr int kSoChuTotp = 6;
// Bytes of a new secret: the 160 bits RFC 4226 recommends.
inline constexpr size_t kDoDaiKhoaTotp = 20;

// RFC 4648 base32, upper case, without padding (what otpauth URLs carry).
std::string base32(const std::string& bytes);
// Reads base32 in either case, spaces and padding ignored; an error for
// any other character.
KetQua<std::string> giaiBase32(const std::string& s);

// A fresh secret as base32.
std::string taoKhoaTotp();

// The step of a moment in Unix seconds.
int64_t buocTotp(int64_t unixGiay);

// The code of step `buoc` under the raw secret khoa, soChu digits (6 to 8)
// with leading zeros.
std::string maTotp(const std::string& khoa, int64_t buoc, int soChu = kSoChuTotp);

// The step, of buoc-1, buoc and buoc+1 (a clock a little off either way),
// whose code is ma, spaces in it ignored; nullopt when ma is not six digits,
// matches none of them, or khoaBase32 does not decode.
std::optional<int64_t> khopTotp(const std::string& khoaBase32, const std::string& ma, int64_t buoc);

// "otpauth://totp/ZEK%20VPN:<user>?secret=<base32>&issuer=ZEK%20VPN", the
// user name percent-escaped: what the enrolment page's QR code holds.
std::string urlOtpauth(const std::string& user, const std::string& khoaBase32);
