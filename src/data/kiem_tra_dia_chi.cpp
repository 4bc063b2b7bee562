#include "data/kiem_tra_dia_chi.h"

#include <boost/asio/ip/address.hpp>
#include <string_view>

#include "platform/so_nguyen.h"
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

bool laChu(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One label of a host name: 1-63 letters, digits and hyphens, with a letter
// or digit at both ends.
bool laPhanTenMien(std::string_view s) {
  if (s.empty() || s.size() > 63 || s.front() == '-' || s.back() == '-') return false;
  for (char c : s) {
    // An underscore breaks the rule for host names, but resolvers take it
    // and servers named in a firm's own DNS have it ("may_chu.congty.local").
    if (!laChu(c) && !laChuSo(c) && c != '-' && c != '_') return false;
  }
  return true;
}

// The zone index after an IPv6 literal's '%': an interface's name or number.
bool laVungHopLe(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!laChu(c) && !laChuSo(c) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

}  // namespace

bool laCongHopLe(const std::string& cong) {
  // Five digits at most, so "000080" is refused although it reads as 80.
  return cong.size() <= 5 && platform::docSoNguyen(cong, 1, 65535);
}

HostCong tachHostCong(const std::string& s) {
  HostCong ra;
  std::string sau;  // what follows the host
  if (!s.empty() && s[0] == '[') {
    size_t dong = s.find(']');
    if (dong == std::string::npos) {
      ra.dang = HostCong::SaiNgoac;
      return ra;
    }
    ra.coNgoac = true;
    ra.host = s.substr(1, dong - 1);
    sau = s.substr(dong + 1);
    if (!sau.empty() && sau[0] != ':') {
      ra.dang = HostCong::SaiNgoac;
      return ra;
    }
  } else {
    size_t hai = s.find(':');
    ra.host = s.substr(0, hai);
    if (hai != std::string::npos) sau = s.substr(hai);
    if (ra.host.find_first_of("[]") != std::string::npos) ra.dang = HostCong::NhieuHaiCham;
  }
  if (!sau.empty()) {
    ra.coCong = true;
    ra.cong = sau.substr(1);
    if (ra.dang == HostCong::Dung && ra.cong.find(':') != std::string::npos) {
      ra.dang = ra.coNgoac ? HostCong::SaiNgoac : HostCong::NhieuHaiCham;
    }
  }
  return ra;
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

bool laTenMien(const std::string& s) {
  std::string_view ten(s);
  if (!ten.empty() && ten.back() == '.') ten.remove_suffix(1);  // a fully qualified name
  if (ten.empty() || ten.size() > 253) return false;
  std::string_view cuoi;
  for (size_t dau = 0;;) {
    size_t cham = ten.find('.', dau);
    cuoi = ten.substr(dau, cham == std::string_view::npos ? cham : cham - dau);
    if (!laPhanTenMien(cuoi)) return false;
    if (cham == std::string_view::npos) break;
    dau = cham + 1;
  }
  // A last label of digits only is an IPv4 address gone wrong, which each
  // resolver reads its own way.
  for (char c : cuoi) {
    if (!laChuSo(c)) return true;
  }
  return false;
}

bool laDiemCuoiHopLe(const std::string& s) {
  HostCong hc = tachHostCong(s);
  if (hc.dang != HostCong::Dung || !hc.coCong || !laCongHopLe(hc.cong)) return false;
  if (hc.coNgoac) {
    // Only an IPv6 literal goes in brackets.
    size_t phanTram = hc.host.find('%');
    if (phanTram != std::string::npos &&
        !laVungHopLe(std::string_view(hc.host).substr(phanTram + 1))) {
      return false;
    }
    ip::address a;
    return docIP(hc.host, a) && a.is_v6();
  }
  return laIPv4(hc.host) || laTenMien(hc.host);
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
