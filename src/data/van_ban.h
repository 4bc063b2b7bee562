// Text rules of the configuration store.
#pragma once

#include <string>
#include <string_view>

#include "platform/loi.h"

// s without Unicode white space at either end.
std::string catKhoangTrang(const std::string& s);
// The same part of s without copying it: a view into s.
std::string_view catKhoangTrangXem(const std::string& s);

// True when s holds a control character (C0, DEL, C1) or a line or paragraph
// separator: such a value could break a line of a WireGuard text.
bool coKyTuDieuKhien(const std::string& s);

// s with every such character replaced by a blank, for one line of a text.
std::string motDong(const std::string& s);

// s with every byte that does not start a valid UTF-8 character replaced by
// U+FFFD, so the text kept in memory is the text the file holds.
std::string thayByteHong(const std::string& s);

// True when s holds a bidirectional embedding, override or isolate
// (U+202A..U+202E, U+2066..U+2069), which can show a name reversed.
bool coKyTuDaoChieu(const std::string& s);

// True when s holds Unicode white space anywhere.
bool coKhoangTrang(const std::string& s);

// True when s begins or ends with white space or with a character that
// shows nothing (zero width ones, U+FEFF, a soft hyphen, a Hangul filler,
// ...): s then looks like a shorter text, and one of these characters only
// like no text at all.
bool coDauCuoiAn(const std::string& s);

// Longest client name or note, in characters.
inline constexpr size_t kDoDaiNhanToiDa = 200;

// A client's name or note as it is kept: bytes replaced as above, blanks
// trimmed. Refused: control characters, more than kDoDaiNhanToiDa characters
// and, when laTen, bidirectional controls. The error starts with nhan
// ("ten", "ghi chu").
KetQua<std::string> lamSachNhan(const std::string& s, const std::string& nhan, bool laTen);
