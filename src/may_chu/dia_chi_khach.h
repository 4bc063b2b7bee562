// A client's address in the forms the log and the login limiter use.
#pragma once

#include <string>

namespace web {

// A client address as logged: an IPv4 address mapped into IPv6 is written as
// IPv4; anything that is not an address is kept as given.
std::string chuanHoaDiaChi(const std::string& diaChi);
// The limiter's key for a client address: IPv4 as is, IPv6 by its /64
// network, which one host usually owns whole. Every loopback address
// (127.0.0.0/8, ::1, and 127.x mapped into IPv6) is one: this machine's own.
std::string khoaDiaChi(const std::string& diaChi);

}  // namespace web
