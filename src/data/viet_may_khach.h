// The hand-written part of rededo.json's encoder: the client list in the
// library's own layout (building the library's tree of ten thousand clients
// on every save cost most of the save), and the file's escapes beyond the
// library's output.
#pragma once

#include <string>
#include <vector>

#include "data/cau_hinh.h"
#include "platform/files.h"

// s with < > & U+2028 U+2029 escaped as well, for a text the library made:
// safe because those characters can only stand inside its strings.
std::string thoatThem(std::string s);

// The clients as the elements of the peers array, appended to ra: the bytes
// the library's dump(2) gives for their objects (members in this order) at
// that depth, separated by ",\n".
// With mot, its client in place of the one at its position, or after the
// last.
void vietDanhSach(const std::vector<MayKhach>& ds, std::string& ra,
                  const MotMayKhach* mot = nullptr);
// The same, handing the text to xa as it grows: what ra held and what is
// written go to xa in pieces, and ra keeps the last piece, not yet handed
// on. The first error of xa ends the writing.
Loi vietDanhSach(const std::vector<MayKhach>& ds, std::string& ra, const MotMayKhach* mot,
                 const platform::GhiPhan& xa);
