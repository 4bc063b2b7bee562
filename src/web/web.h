// The administration web server.
#pragma once

#include "platform/loi.h"

// Parses the pages, builds the routes, prints "ZEK VPN chay tai http://" and
// the address, then listens on cfg.DiaChiWeb and serves. Returns only when
// listening or serving fails, with that error.
Loi batDauWeb();
