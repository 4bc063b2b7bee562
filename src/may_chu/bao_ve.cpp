#include "may_chu/bao_ve.h"

#include <boost/asio/ip/address.hpp>
#include <vector>

#include "may_chu/dia_chi_khach.h"
#include "platform/url.h"

namespace web {
namespace {

struct HostCong {
  std::string host;  // lower case, IPv6 without brackets
  std::string cong;  // "" when not given
};

// "host", "host:port", "[v6]" or "[v6]:port"; false for anything else.
bool tachHost(const std::string& s, HostCong& ra) {
  std::string conLai;
  if (!s.empty() && s[0] == '[') {
    size_t dong = s.find(']');
    if (dong == std::string::npos) return false;
    ra.host = s.substr(1, dong - 1);
    conLai = s.substr(dong + 1);
  } else {
    size_t hai = s.find(':');
    ra.host = s.substr(0, hai);
    conLai = hai == std::string::npos ? "" : s.substr(hai);
    if (ra.host.find_first_of("[]") != std::string::npos) return false;
  }
  if (!conLai.empty()) {
    if (conLai[0] != ':') return false;
    ra.cong = conLai.substr(1);
    if (ra.cong.empty() || ra.cong.size() > 5 ||
        ra.cong.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
  }
  ra.host = platform::thuongAscii(ra.host);
  return !ra.host.empty();
}

// The name in a listen address; "" for an IP literal (every interface
// included), which the address the connection reached stands for.
std::string tenMayCua(const std::string& diaChiNghe) {
  size_t hai = diaChiNghe.rfind(':');
  std::string host = hai == std::string::npos ? diaChiNghe : diaChiNghe.substr(0, hai);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  boost::system::error_code ec;
  (void)boost::asio::ip::make_address(host, ec);
  return ec ? platform::thuongAscii(host) : std::string();
}

// host: an IP literal from a Host header; IPv4 only in its dotted form of
// four decimals (Windows would also read "2130706433" and other old forms).
bool cungDiaChiIp(const std::string& host, const std::string& diaChiMay) {
  boost::system::error_code ec1, ec2;
  auto x = boost::asio::ip::make_address(host, ec1);
  auto y = boost::asio::ip::make_address(chuanHoaDiaChi(diaChiMay), ec2);
  if (ec1 || ec2 || (x.is_v4() && x.to_string() != host)) return false;
  return x == y;
}

void traLoiSaiHost(TraLoi& w) {
  w = TraLoi();
  w.trangThai = 421;
  w.datTieuDe("Content-Type", "text/plain; charset=utf-8");
  w.than = "421 Misdirected Request\n";
}

}  // namespace

bool hostHopLe(const YeuCau& r, const std::string& tenMayNghe) {
  std::vector<std::string> host = r.tieuDeTen("Host");
  HostCong hc;
  if (host.size() != 1 || !tachHost(host[0], hc)) return false;
  long cong = hc.cong.empty() ? 80 : std::stol(hc.cong);
  if (cong != r.congMay) return false;
  if (hc.host == "localhost") return true;
  if (!tenMayNghe.empty() && hc.host == platform::thuongAscii(tenMayNghe)) return true;
  return cungDiaChiIp(hc.host, r.diaChiMay);
}

void themTieuDeBaoVe(TraLoi& w) {
  w.datTieuDe("X-Frame-Options", "DENY");
  w.tieuDe.emplace_back("Content-Security-Policy", kChinhSachNoiDung);
  w.datTieuDe("X-Content-Type-Options", "nosniff");
  w.datTieuDe("Referrer-Policy", "same-origin");
}

XuLy baoVe(const std::string& diaChiNghe, XuLy h) {
  return [tenMay = tenMayCua(diaChiNghe), h = std::move(h)](const YeuCau& r, TraLoi& w) {
    if (hostHopLe(r, tenMay)) {
      h(r, w);
    } else {
      traLoiSaiHost(w);
    }
    themTieuDeBaoVe(w);
  };
}

}  // namespace web
