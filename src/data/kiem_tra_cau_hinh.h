// Values of a decoded record that would do harm if used, refused at load.
// Only what breaks something is refused; everything else loads as it is.
#pragma once

#include <string>

#include "data/cau_hinh.h"
#include "platform/loi.h"

// What WireGuard for Windows accepts as a tunnel name: 1 to 32 of
// a-z A-Z 0-9 _ = + . - and not a reserved device name (CON, COM1, ...),
// here also not one followed by a dot ("nul.x"), since the name becomes a
// file name in the data folder (and a service name).
bool laTenTunnelHopLe(const std::string& ten);

// The first harmful value of ch: a tunnel name as above, a prefix length
// outside 8..30, a listen port outside 1..65535, a server VPN address that
// is not IPv4 (laIPv4), an empty password hash or salt, a further account
// that kiemTraTaiKhoan refuses.
Loi kiemTraCauHinh(const CauHinh& ch);
