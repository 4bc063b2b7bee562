// The WireGuard configuration texts built from a record. Both only build text
// and cannot fail; ch is a copy, or read under its owner's lock, so the text is
// one consistent state.
#pragma once

#include <string>

#include "data/cau_hinh.h"

// The server's text; with full the "Address = " line too. Only enabled
// clients, in the stored order.
std::string cauHinhMayChu(const CauHinh& ch, bool full);

// The text one client imports into its WireGuard.
std::string cauHinhMayKhach(const CauHinh& ch, const MayKhach& m);
