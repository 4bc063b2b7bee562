// Address texts the next start or a client's WireGuard must be able to use.
#include "data/kiem_tra_dia_chi.h"

#include <gtest/gtest.h>

namespace {

TEST(KiemTraDiaChi, PortIsOneToFiveDigitsFrom1To65535) {
  const struct {
    const char* cong;
    bool hopLe;
  } bang[] = {
      {"1", true},      {"51820", true},  {"65535", true},   {"08080", true}, {"0", false},
      {"65536", false}, {"99999", false}, {"123456", false}, {"", false},     {"+80", false},
      {"-1", false},    {" 80", false},   {"80 ", false},    {"8o", false},
  };
  for (const auto& c : bang) EXPECT_EQ(laCongHopLe(c.cong), c.hopLe) << c.cong;
}

TEST(KiemTraDiaChi, Ipv4IsFourDottedNumbersUpTo255) {
  const struct {
    const char* s;
    bool hopLe;
  } bang[] = {
      {"10.0.0.1", true},
      {"0.0.0.0", true},
      {"255.255.255.255", true},
      {"192.168.100.1", true},
      {"10.0.0", false},
      {"10.0.0.1.5", false},
      {"10.0.0.256", false},
      {"10.0.0.1000", false},
      {"010.0.0.1", false},
      {"10.0.0.01", false},
      {"10..0.1", false},
      {"10.0.0.", false},
      {".10.0.0", false},
      {"", false},
      {" 10.0.0.1", false},
      {"10.0.0.1 ", false},
      {"10.0.0.1/24", false},
      {"::1", false},
      {"khong phai dia chi", false},
      {"1e1.0.0.1", false},
      {"+1.0.0.1", false},
  };
  for (const auto& c : bang) EXPECT_EQ(laIPv4(c.s), c.hopLe) << c.s;
}

TEST(KiemTraDiaChi, EndpointIsHostAndPortWithIpv6InBrackets) {
  const struct {
    const char* s;
    bool hopLe;
  } bang[] = {
      {"vpn.congty.vn:51820", true},
      {"203.0.113.7:51820", true},
      {"[2001:db8::1]:51820", true},
      {"[::1]:1", true},
      {"may-chu:65535", true},
      // What client files name while no endpoint is set.
      {"DAT-DIEM-CUOI-MAY-CHU:51820", true},
      {"vpn.congty.vn", false},
      {"vpn.congty.vn:", false},
      {"vpn.congty.vn:0", false},
      {"vpn.congty.vn:65536", false},
      {"vpn.congty.vn:5182o", false},
      {"vpn.congty.vn:+80", false},
      {":51820", false},
      {"2001:db8::1:51820", false},
      {"2001:db8::1", false},
      {"[2001:db8::1]", false},
      {"[2001:db8::1]51820", false},
      {"[2001:db8::1:51820", false},
      {"[vpn.congty.vn]:51820", false},
      {"[10.0.0.1]:51820", false},
      {"[]:51820", false},
      {"vpn congty.vn:51820", false},
      {"vpn.congty.vn :51820", false},
      {"a]b:51820", false},
      {"", false},
  };
  for (const auto& c : bang) EXPECT_EQ(laDiemCuoiHopLe(c.s), c.hopLe) << c.s;
}

TEST(KiemTraDiaChi, OnlyAddressesOfThisMachineCanBeListenedOn) {
  const std::vector<std::string> cuaMay = {"192.168.1.5", "fe80::1", "2001:db8::7"};
  const struct {
    const char* host;
    bool hopLe;
  } bang[] = {
      {"", true},  // every interface
      {"localhost", true},
      {"LocalHost", true},
      {"127.0.0.1", true},
      {"127.1.2.3", true},
      {"0.0.0.0", true},
      {"::1", true},
      {"::", true},
      {"192.168.1.5", true},
      {"fe80::1", true},
      {"fe80::1%eth0", true},  // the zone index is the listener's business
      {"2001:db8:0:0:0:0:0:7", true},
      {"192.0.2.1", false},
      {"192.168.1.6", false},
      {"2001:db8::8", false},
      {"khongco.invalid", false},
      {"localhost.", false},
      {"may-nay", false},
      {"::ffff:192.168.1.5", false},
      {"127.1", false},
  };
  for (const auto& c : bang) EXPECT_EQ(laDiaChiCuaMay(c.host, cuaMay), c.hopLe) << c.host;
  // Without the machine's list, loopback and every-interface addresses still pass.
  EXPECT_TRUE(laDiaChiCuaMay("127.0.0.1", {}));
  EXPECT_FALSE(laDiaChiCuaMay("192.168.1.5", {}));
  EXPECT_FALSE(laDiaChiCuaMay("192.168.1.5", {"khong phai dia chi"}));
}

}  // namespace
