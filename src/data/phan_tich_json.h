// Reading JSON text from a file nobody vouches for: every failure of the
// library (syntax, invalid UTF-8, a number too large for a double, nesting
// beyond reason) comes back as an error value, never as an exception.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/loi.h"

// Deeper than any file we write (three levels) by a wide margin, low enough
// that no walk over the tree can run out of stack.
constexpr int kDoSauJsonToiDa = 64;

// Parses bytes into ra. The error text is the library's description without
// its "[json.exception...]" tag, or ours for too deep a nesting.
Loi phanTichJson(const std::string& bytes, nlohmann::ordered_json& ra);
