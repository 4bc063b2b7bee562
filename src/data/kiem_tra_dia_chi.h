// Checks of the address texts in the record that the next start, or a
// client's WireGuard, must be able to use. Pure functions: what the machine
// has is handed in.
#pragma once

#include <string>
#include <vector>

// A decimal port from 1 to 65535: one to five digits, nothing else.
bool laCongHopLe(const std::string& cong);

// A "host:port" text taken apart, as the listen address, a Host header and
// a client's endpoint are written: "host", "host:port", "[v6]" or
// "[v6]:port". Only the brackets and colons are looked at; each caller
// checks the host and the port by its own rule.
struct HostCong {
  enum Dang { Dung, SaiNgoac, NhieuHaiCham };
  Dang dang = Dung;
  std::string host;      // without the brackets
  bool coNgoac = false;  // the host was written in brackets
  bool coCong = false;   // a colon follows the host (the port may be empty)
  std::string cong;      // the text after that colon
};
// SaiNgoac: a '[' without its ']', something else than ":port" after it, or
// a colon in that port. NhieuHaiCham: a host without brackets holding a
// bracket, or a second colon after it.
HostCong tachHostCong(const std::string& s);

// An IPv4 address in dotted-decimal form ("10.0.0.1"): four numbers 0-255,
// without leading zeros or anything around them.
bool laIPv4(const std::string& s);

// An ASCII host name as a resolver takes it: labels of 1-63 letters, digits,
// hyphens and underscores, none starting or ending with a hyphen, joined by
// single dots, at most 253 characters with one trailing dot allowed. A name in another
// script is written in its punycode form ("xn--..."). The last label is not
// all digits, so that "10.0.0.256" or "127.1" is not read as a name.
bool laTenMien(const std::string& s);

// A client's endpoint as WireGuard reads it from a client's file:
// "host:port" where host is laTenMien ("vpn.congty.vn:51820") or laIPv4
// ("203.0.113.7:51820"), or "[v6]:port" with an IPv6 literal in the brackets
// ("[2001:db8::1]:51820"; a zone index of letters, digits, '.', '_' or '-'
// may follow its '%'); the port is laCongHopLe. Nothing else passes, so no
// '#', '=' or blank ever reaches the file's Endpoint line.
bool laDiemCuoiHopLe(const std::string& s);

// True when a server on this machine can listen on host (without brackets,
// as the listener takes it): "" (every interface), "localhost" in any letter
// case, or an IP literal that is a loopback address (127.0.0.0/8, ::1), an
// unspecified one (0.0.0.0, ::) or one of diaChiMay, the numeric addresses
// of the machine's interfaces. A zone index ("fe80::1%eth0") is ignored in
// the comparison. Other host names are refused: what they resolve to may
// change before the next start.
bool laDiaChiCuaMay(const std::string& host, const std::vector<std::string>& diaChiMay);
