// Latin letters without their diacritics: Vietnamese names folded to ASCII
// (for file names a WireGuard client accepts) and compared as people read
// them ("Công ty A" and "cong ty a" name the same firm).
#pragma once

#include <string>

// The ASCII base letter of c: c itself for an ASCII letter or digit, the
// base letter of a Latin letter with diacritics (every Vietnamese one, đ/Đ
// to d/D), 0 for any other character.
char chuCoBan(char32_t c);

// True for a combining diacritic (U+0300..U+036F), the second half of a
// letter written decomposed: folding drops it.
bool laDauKetHop(char32_t c);

// The name as it is compared for sameness: letters folded to their base and
// lower-cased, combining diacritics dropped, every other character kept.
std::string khoaSoSanhTen(const std::string& ten);
