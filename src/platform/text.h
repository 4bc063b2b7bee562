// Unicode text services of the platform.
#pragma once

#include <string>

namespace platform {

// The Unicode lower-case mapping of every character of a UTF-8 text.
// Bytes that are not valid UTF-8 pass through unchanged.
std::string chuThuong(const std::string& utf8);

}  // namespace platform
