// The name of a downloaded client configuration file.
#pragma once

#include <string>

namespace web {

// Longest tunnel name WireGuard for Windows accepts; it takes the tunnel's
// name from the file name.
inline constexpr size_t kDoDaiTenTunnel = 32;

// The file name, without ".conf", under which WireGuard imports the client's
// configuration as it is: the name folded to ASCII (Vietnamese letters to
// their base letter, đ/Đ to d/D), every run of characters other than
// a-z A-Z 0-9 _ = + . turned into one "-", trimmed of "-" at both ends, cut
// to kDoDaiTenTunnel characters. A name that would be a Windows device name
// (CON, NUL, COM1, ... also before a dot) gets "khach-" in front; a name
// with nothing left is "khach-" and the id, folded the same way.
std::string antoanTenFile(const std::string& ten, const std::string& id);

}  // namespace web
