// The administration web server.
#pragma once

#include <chrono>

#include "platform/loi.h"
#include "may_chu/may_chu.h"

// How the server runs. From a console an address that cannot be had ends it
// at once; under the service the address is tried again at thuLaiNghe until
// it can be had (the port may still be held by the previous instance's
// connections, or the address not yet be assigned at boot).
struct TuyChonWeb {
  web::TinHieuDung* dung = nullptr;          // ends serving when fired
  std::chrono::milliseconds thuLaiNghe{0};  // 0: no second try
};

// Parses the pages, builds the routes, prints "ZEK VPN chay tai http://" and
// the address it listens on (cfg.DiaChiWeb, or the default when that is
// empty), then listens and serves. Returns the error when the address is
// malformed or cannot be had, or when the pages cannot be parsed; an empty
// Loi once stopped by tuyChon.dung.
Loi batDauWeb(const TuyChonWeb& tuyChon = {});
