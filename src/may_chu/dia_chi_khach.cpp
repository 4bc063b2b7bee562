#include "may_chu/dia_chi_khach.h"

#include <boost/asio/ip/address.hpp>

namespace web {

std::string chuanHoaDiaChi(const std::string& diaChi) {
  boost::system::error_code ec;
  boost::asio::ip::address a = boost::asio::ip::make_address(diaChi, ec);
  if (ec) return diaChi;
  if (a.is_v6() && a.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, a.to_v6()).to_string();
  }
  return a.to_string();
}

std::string khoaDiaChi(const std::string& diaChi) {
  std::string chuan = chuanHoaDiaChi(diaChi);
  boost::system::error_code ec;
  boost::asio::ip::address a = boost::asio::ip::make_address(chuan, ec);
  // Any 127.x can be had on this machine for the asking.
  if (!ec && a.is_loopback()) return "loopback";
  if (ec || !a.is_v6()) return chuan;
  boost::asio::ip::address_v6::bytes_type b = a.to_v6().to_bytes();
  // Bytes 8 to 15 are the host half: 2001:db8:1:2:3:4:5:6 becomes 2001:db8:1:2::/64.
  for (size_t i = 8; i < b.size(); ++i) b[i] = 0;
  return boost::asio::ip::address_v6(b).to_string() + "/64";
}

}  // namespace web
