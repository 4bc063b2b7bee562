// The IP addresses of this machine's network interfaces, for telling whether
// an address can be listened on here.
#pragma once

#include <string>
#include <vector>

#include "platform/loi.h"

namespace platform {

// Every unicast address of every interface, up or down, as numeric text
// ("192.168.1.5", "fe80::1"; no zone index). Loopback addresses are among
// them when the system lists them.
KetQua<std::vector<std::string>> diaChiCuaMay();

}  // namespace platform
