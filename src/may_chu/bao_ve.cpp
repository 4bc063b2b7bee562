#include "may_chu/bao_ve.h"

#include <boost/asio/ip/address.hpp>
#include <cstdint>
#include <optional>
#include <vector>

#include "data/kiem_tra_dia_chi.h"
#include "may_chu/dia_chi_khach.h"
#include "platform/so_nguyen.h"
#include "platform/url.h"

namespace web {
namespace {

// A Host header's "host", "host:port", "[v6]" or "[v6]:port" with the host
// in lower case and the port, 80 when not given; false for anything else.
bool tachHost(const std::string& s, std::string& host, int64_t& cong) {
  HostCong hc = tachHostCong(s);
  if (hc.dang != HostCong::Dung || hc.host.empty()) return false;
  cong = 80;
  if (hc.coCong) {
    // Five digits at most; a port this server cannot have is just no match.
    if (hc.cong.size() > 5 || hc.cong[0] == '-') return false;
    std::optional<int64_t> so = platform::docSoNguyen(hc.cong, 0, 99999);
    if (!so) return false;
    cong = *so;
  }
  host = platform::thuongAscii(hc.host);
  return true;
}

// The name in a listen address; "" for an IP literal (every interface
// included), which the address the connection reached stands for.
std::string tenMayCua(const std::string& diaChiNghe) {
  std::string host = tachHostCong(diaChiNghe).host;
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
  std::vector<std::string> tieuDe = r.tieuDeTen("Host");
  std::string host;
  int64_t cong = 0;
  if (tieuDe.size() != 1 || !tachHost(tieuDe[0], host, cong)) return false;
  if (cong != r.congMay) return false;
  if (host == "localhost") return true;
  if (!tenMayNghe.empty() && host == platform::thuongAscii(tenMayNghe)) return true;
  return cungDiaChiIp(host, r.diaChiMay);
}

void themTieuDeBaoVe(TraLoi& w) {
  w.datTieuDe("X-Frame-Options", "DENY");
  w.tieuDe.emplace_back("Content-Security-Policy", kChinhSachNoiDung);
  w.datTieuDe("X-Content-Type-Options", "nosniff");
  w.datTieuDe("Referrer-Policy", "same-origin");
}

void datKhongCache(TraLoi& w) { w.datTieuDe("Cache-Control", "no-store"); }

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
