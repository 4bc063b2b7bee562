// Recovery codes: one-time codes that stand in for a lost authenticator.
// Each is stored salted and hashed exactly as a password is (bamMatKhau),
// as "salt:hash": a stolen file then gives nothing an attacker can log in
// with, and the slow hash costs only a login that types a recovery code.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

inline constexpr size_t kSoMaDuPhong = 8;

// n new codes, each ten characters of kBangChu (58 bits) shown as
// "xxxxx-xxxxx".
std::vector<std::string> taoMaDuPhong(size_t n = kSoMaDuPhong);

// The stored form of one code: "salt:hash".
std::string bamMaDuPhong(const std::string& ma);

// The index in daBam of the code ma, dashes and spaces ignored; nullopt when
// it is none of them.
std::optional<size_t> timMaDuPhong(const std::vector<std::string>& daBam, const std::string& ma);
