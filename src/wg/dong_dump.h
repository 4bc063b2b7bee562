// One peer line of "wg.exe show <tunnel> dump": its tab-separated fields
// (public key, preshared key, endpoint, allowed IPs, last handshake, bytes
// received, bytes sent, keepalive).
#pragma once

#include <cstdint>
#include <string_view>

#include "wg/bang_trang_thai.h"

// The line's key and its peer; false when it has fewer than 7 fields. A
// trailing tab ends an empty last field; an endpoint of "(none)" reads as "".
// khoa and ra.DiemCuoi are views into dong.
bool docDongPeer(std::string_view dong, std::string_view& khoa, TrangThaiPeer& ra);

// The key field of a line: up to its first tab.
std::string_view khoaDong(std::string_view dong);

// dauKhoa of a line's key field, read from at most its first eight bytes.
uint64_t dauDong(std::string_view dong);
