// Percent-escaping and ASCII case folding: the small text rules of URLs and
// protocol keywords, shared by the data folder listing and the web server.
#pragma once

#include <string>

namespace platform {

// Keeps ASCII letters, digits and the characters of `giu`; with `cachThanhCong`
// a space becomes '+'; every other byte becomes "%XX" (upper-case hex).
std::string maHoaPhanTram(const std::string& s, const char* giu, bool cachThanhCong = false);

// s with A-Z mapped to a-z and every other byte unchanged.
std::string thuongAscii(std::string s);

}  // namespace platform
