// Address texts the next start or a client's WireGuard must be able to use.
#include "data/kiem_tra_dia_chi.h"

#include <gtest/gtest.h>

namespace {

// Feeds tables of texts to the address checks and compares the verdict for each: port, IPv4
// address, endpoint, host name, the splitting of host and port, and whether an address can be
// listened on. Each row is one rule or its nearest counter-example, so rows that differ by one
// character mark where a rule begins. The checks keep no state between rows, and the input is
// printed on failure to show which row broke.
TEST(KiemTraDiaChi, PortIsOneToFiveDigitsFrom1To65535) {
  // The rule counts digits as well as value: 08080 passes with its leading zero, while six digits
  // fail whatever their value. Signs and blanks, which number parsers often skip, are refused.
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
  // Unlike a port, a part may not have a leading zero: some parsers read 010 as octal 8, so the
  // same text could name two different hosts. Short forms such as 10.0.0 are refused as well.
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
      // What a client's file reads: the host ends at the first character
      // WireGuard takes for a comment, a key's '=' or a blank.
      {"vpn.congty.vn.:51820", true},
      {"xn--cngty-2sa.vn:51820", true},
      {"VPN.CongTy.VN:51820", true},
      {"[fe80::1%eth0]:51820", true},
      {"[fe80::1%12]:51820", true},
      {"x#y:51820", false},
      {"vpn.congty.vn#:51820", false},
      {"x=y:51820", false},
      {"x;y:51820", false},
      {"x/y:51820", false},
      {"x\\y:51820", false},
      {"x\"y:51820", false},
      {"x%y:51820", false},
      {"x\x01y:51820", false},
      {"x\xe2\x80\xa8y:1", false},
      {"công-ty.vn:51820", false},  // not ASCII: punycode it first
      {"[fe80::1%e#x]:51820", false},
      {"[fe80::1%]:51820", false},
      {"[fe80::1%eth 0]:51820", false},
      {"10.0.0.256:51820", false},
      {"127.1:51820", false},
      {"010.0.0.1:51820", false},
  };
  for (const auto& c : bang) EXPECT_EQ(laDiemCuoiHopLe(c.s), c.hopLe) << c.s;
}

TEST(KiemTraDiaChi, HostNameIsAsciiLabelsOfLettersDigitsAndHyphens) {
  // Three labels of 63 with their dots make 192 characters, and 61 more give 253, the longest name
  // allowed.
  const std::string phan63(63, 'a'),
      ten253 = phan63 + "." + phan63 + "." + phan63 + "." + std::string(61, 'b');
  const struct {
    std::string s;
    bool hopLe;
  } bang[] = {
      {"vpn.congty.vn", true},
      {"may-chu", true},
      {"localhost", true},
      {"a", true},
      {"1a", true},
      {"a1.2b", true},
      {"3com.com", true},
      {"xn--vpn-7ma.vn", true},  // a name in another script, in punycode
      {"vpn.congty.vn.", true},  // fully qualified
      {phan63 + ".vn", true},
      {std::string(64, 'a') + ".vn", false},
      {ten253, true},
      {ten253 + ".", true},
      {ten253 + "b", false},
      {"", false},
      {".", false},
      {".vn", false},
      {"vpn..vn", false},
      {"vpn.vn..", false},
      {"-vpn.vn", false},
      {"vpn-.vn", false},
      {"vpn.-vn", false},
      {"may_chu.congty.local", true},  // a firm's own DNS may use them
      {"vpn congty", false},
      {"vpn#1", false},
      {"công-ty.vn", false},
      {"1.2.3.4", false},  // an address, read by laIPv4
      {"10.0.0.256", false},
      {"127.1", false},
      {"vpn.123", false},
      {"123", false},
  };
  for (const auto& c : bang) EXPECT_EQ(laTenMien(c.s), c.hopLe) << c.s;
}

TEST(KiemTraDiaChi, HostAndPortAreTakenApartAtTheirColon) {
  using D = HostCong;
  // The fields are filled even when the form is wrong, with whatever was taken before the fault:
  // a:b:80 gives host a and port b:80. A caller therefore has to look at dang before using host or
  // cong.
  const struct {
    const char* s;
    // NhieuHaiCham also covers a stray bracket in a text that does not start with one, such as
    // a[b, which has no colon at all. SaiNgoac is for texts that open with a bracket and then go
    // wrong.
    D::Dang dang;
    const char* host;
    // coCong tells may from may:, since cong is empty for both. coNgoac records the brackets,
    // which are no longer part of host.
    bool coNgoac, coCong;
    const char* cong;
  } bang[] = {
      {"may", D::Dung, "may", false, false, ""},
      {"may:80", D::Dung, "may", false, true, "80"},
      {"may:", D::Dung, "may", false, true, ""},
      {":80", D::Dung, "", false, true, "80"},
      {"", D::Dung, "", false, false, ""},
      {"may:http", D::Dung, "may", false, true, "http"},  // the port is the caller's to check
      {"[::1]", D::Dung, "::1", true, false, ""},
      {"[::1]:80", D::Dung, "::1", true, true, "80"},
      {"[]:80", D::Dung, "", true, true, "80"},
      {"[fe80::1%eth0]:80", D::Dung, "fe80::1%eth0", true, true, "80"},
      {"[::1", D::SaiNgoac, "", false, false, ""},
      {"[::1]x:80", D::SaiNgoac, "::1", true, false, ""},
      {"[a]b]:80", D::SaiNgoac, "a", true, false, ""},
      {"[::1]:80:81", D::SaiNgoac, "::1", true, true, "80:81"},
      {"::1:80", D::NhieuHaiCham, "", false, true, ":1:80"},
      {"a:b:80", D::NhieuHaiCham, "a", false, true, "b:80"},
      {"a]:80", D::NhieuHaiCham, "a]", false, true, "80"},
      {"a[b", D::NhieuHaiCham, "a[b", false, false, ""},
  };
  for (const auto& c : bang) {
    HostCong hc = tachHostCong(c.s);
    EXPECT_EQ(hc.dang, c.dang) << c.s;
    EXPECT_EQ(hc.host, c.host) << c.s;
    EXPECT_EQ(hc.coNgoac, c.coNgoac) << c.s;
    EXPECT_EQ(hc.coCong, c.coCong) << c.s;
    EXPECT_EQ(hc.cong, c.cong) << c.s;
  }
}

TEST(KiemTraDiaChi, OnlyAddressesOfThisMachineCanBeListenedOn) {
  // Stands in for the addresses of the machine's interfaces, so the verdicts do not depend on
  // where the tests run.
  const std::vector<std::string> cuaMay = {"192.168.1.5", "fe80::1", "2001:db8::7"};
  // Addresses are compared by value, not by spelling: 2001:db8:0:0:0:0:0:7 matches 2001:db8::7 in
  // the list, and a zone such as %eth0 is left out of the comparison. The IPv4-mapped form of a
  // listed address still does not match. Of names, only localhost passes, in either case but
  // without a final dot.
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
  // An entry that is no address matches nothing and does not disturb the check.
  EXPECT_FALSE(laDiaChiCuaMay("192.168.1.5", {"khong phai dia chi"}));
}

}  // namespace
