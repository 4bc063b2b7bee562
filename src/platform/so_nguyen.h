// Decimal integers read from texts that peers and files hand us: no
// exception, no locale, nothing around the number. A caller with a looser
// rule (blanks, a '+', text after the digits) takes its number out first.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// s as an optional '-' followed by one or more digits 0-9 and nothing else,
// when the value lies within [nhoNhat, lonNhat]; nullopt otherwise, a value
// too large for 64 bits included. "-0" reads as 0.
std::optional<int64_t> docSoNguyen(std::string_view s, int64_t nhoNhat, int64_t lonNhat);

// True when s has the shape docSoNguyen reads, whatever its size.
bool laDangSoNguyen(std::string_view s);

}  // namespace platform
