// What a tool's run gives back, turned into our texts: the errors of a run
// cut short by its limits, and its output with the secrets taken out.
// Portable: shared by both sides of the process seam and by its callers.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/loi.h"

namespace platform {

// Stands where a key was in a tool's output.
inline constexpr const char* kKhoaDaAn = "[khoa da an]";

// Every part of s that may hold a WireGuard key replaced by kKhoaDaAn: a run
// of 43 base64 characters (of either alphabet) followed by "=" (or "=="), or
// whose last one is a possible final character of a 32-byte key, and every
// longer run (a key glued to other characters, or written as 64 hex digits),
// each with the "=" after it. wg echoes a key it cannot parse ("Key is not the correct
// length or format"), and public, private and preshared keys all have this
// shape.
std::string anKhoa(const std::string& s);

// The most of a tool's output that an error text carries: a tool that
// floods its output must not flood the log, the history or a page.
inline constexpr size_t kDauRaMoTaToiDa = 4096;

// The failure of a run with its output, "%v - %s": kq.loi's text, " - ",
// and the output with its keys hidden (anKhoa), cut after kDauRaMoTaToiDa
// bytes with "... (N byte)" giving its whole size, every byte that is not
// UTF-8 shown as U+FFFD. The one place where a
// tool's output becomes a text we log, show or return as an error.
std::string moTaLoiLenh(const KetQua<std::string>& kq);

// "<file name of chuongTrinh> het thoi gian sau N giay" (N in seconds, with
// a decimal point when the limit is not whole seconds).
Loi loiHetThoiGian(const std::string& chuongTrinh, std::chrono::milliseconds thoiHan);

// "<file name of chuongTrinh> ghi ra hon N MiB" (N bytes when the limit is
// not whole MiB).
Loi loiQuaDauRa(const std::string& chuongTrinh, size_t gioiHan);

}  // namespace platform
