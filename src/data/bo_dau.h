// The text a search or a name comparison matches on: lower case and without
// diacritics, as a Vietnamese reader types when in a hurry ("cong ty" for
// "Công ty", "d" for "đ" and "Đ").
#pragma once

#include <string>

// s in lower case with every Vietnamese letter (and the common Latin letters
// with accents) reduced to its base letter, đ/Đ to d, combining marks
// dropped. Other characters go through the Unicode lower-case mapping; bytes
// that are not UTF-8 pass unchanged.
std::string boDau(const std::string& s);
