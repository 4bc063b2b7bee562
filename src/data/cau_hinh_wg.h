// The WireGuard configuration texts built from cfg. Both only build text and
// cannot fail; the caller holds cfg.mu so the text is one consistent state.
#pragma once

#include <string>

#include "data/cau_hinh.h"

// The server's text; with full the "Address = " line too. Only enabled
// clients, in the stored order.
std::string cauHinhMayChu(bool full);

// The text one client imports into its WireGuard.
std::string cauHinhMayKhach(const MayKhach& m);
