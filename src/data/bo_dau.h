// Latin letters without their diacritics: Vietnamese names folded to ASCII
// (for file names a WireGuard client accepts), and the text that searches
// and name comparisons match on, as a Vietnamese reader types in a hurry
// ("cong ty" for "Công ty", "d" for "đ" and "Đ").
#pragma once

#include <string>

// The ASCII base letter of c: c itself for an ASCII letter or digit, the
// base letter of a Latin letter with diacritics (every Vietnamese one, đ/Đ
// to d/D), 0 for any other character.
char chuCoBan(char32_t c);

// True for a combining diacritic (U+0300..U+036F), the second half of a
// letter written decomposed: folding drops it.
bool laDauKetHop(char32_t c);

// s in lower case with every letter chuCoBan knows reduced to its base,
// combining diacritics dropped. Other characters go through the Unicode
// lower-case mapping; bytes that are not UTF-8 pass unchanged.
std::string boDau(const std::string& s);
// The same into ra (its old text replaced), so that a loop over thousands
// of names reuses one buffer.
void boDauVao(const std::string& s, std::string& ra);
