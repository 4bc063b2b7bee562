// The HTTP/1.1 server under the router: Beast on an Asio reactor of a few
// threads, each request's handler run on a worker pool so that a handler that
// waits (a WireGuard command) never holds up reading or writing for others.
// Connections cost a socket and a small buffer while idle: no thread each.
#pragma once

#include <string>

#include "platform/loi.h"
#include "web/http.h"

namespace web {

// "host:port" split as a listener reads it: "" -> every interface, port 80;
// ":8777" -> every interface; "[::1]:8777" -> ::1.
struct DiaChiNghe {
  std::string host;  // "" for every interface
  std::string cong;
};
KetQua<DiaChiNghe> tachDiaChi(const std::string& diaChi);

// Listens on diaChi and serves every request with xuLy. Returns only when
// listening fails, with that error; errors on single connections are logged
// and serving goes on.
Loi phucVuHttp(const std::string& diaChi, XuLy xuLy);

}  // namespace web
