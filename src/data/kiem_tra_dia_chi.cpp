#include "data/kiem_tra_dia_chi.h"

#include <boost/asio/ip/address.hpp>

#include "platform/url.h"

namespace {

namespace ip = boost::asio::ip;

bool laChuSo(char c) { return c >= '0' && c <= '9'; }

// An IP literal of either version, without its zone index ("%eth0"); false
// for anything else. IPv4 is read by laIPv4, so that shorthand forms such as
// "127.1" mean the same on every platform.
bool docIP(const std::string& vao, ip::address& ra) {
  std::string s = vao.substr(0, vao.find('%'));
  boost::system::error_code ec;
  if (s.find(':') == std::string::npos) {
    if (!laIPv4(s)) return false;
    ra = ip::make_address_v4(s, ec);
  } else {
    ra = ip::make_address_v6(s, ec);
  }
  return !ec;
}

}  // namespace

bool laCongHopLe(const std::string& cong) {
  if (cong.empty() || cong.size() > 5) return false;
  long so = 0;
  for (char c : cong) {
    if (!laChuSo(c)) return false;
    so = so * 10 + (c - '0');
  }
  return so >= 1 && so <= 65535;
}

bool laIPv4(const std::string& s) {
  int soPhan = 0;
  size_t i = 0;
  while (true) {
    size_t dau = i;
    int so = 0;
    for (; i < s.size() && laChuSo(s[i]) && i - dau < 3; ++i) so = so * 10 + (s[i] - '0');
    size_t dai = i - dau;
    if (dai == 0 || so > 255 || (dai > 1 && s[dau] == '0')) return false;
    if (++soPhan == 4) return i == s.size();
    if (i >= s.size() || s[i] != '.') return false;
    ++i;
  }
}

bool laDiemCuoiHopLe(const std::string& s) {
  size_t hai = s.rfind(':');
  if (hai == std::string::npos || !laCongHopLe(s.substr(hai + 1))) return false;
  std::string host = s.substr(0, hai);
  if (!host.empty() && host.front() == '[') {
    // Only an IPv6 literal goes in brackets.
    if (host.size() < 2 || host.back() != ']') return false;
    ip::address a;
    return docIP(host.substr(1, host.size() - 2), a) && a.is_v6();
  }
  return !host.empty() && host.find_first_of(":[] \t") == std::string::npos;
}

bool laDiaChiCuaMay(const std::string& host, const std::vector<std::string>& diaChiMay) {
  if (host.empty() || platform::thuongAscii(host) == "localhost") return true;
  ip::address a;
  if (!docIP(host, a)) return false;
  if (a.is_loopback() || a.is_unspecified()) return true;
  for (const std::string& s : diaChiMay) {
    ip::address cua;
    if (docIP(s, cua) && a == cua) return true;
  }
  return false;
}
