// A client address as logged and as the login limiter keys it.
#include "may_chu/dia_chi_khach.h"

#include <gtest/gtest.h>

#include <string>

namespace web {
namespace {

// chuan is the address as written to the log and khoa is the limiter's key. IPv6 addresses are
// keyed by their first 64 bits, so both 2001:db8:1:2 rows share one key, but "::1" counts as
// loopback before that rule applies. IPv4 addresses mapped into IPv6 are unwrapped first, and text
// that is no address passes through unchanged.
TEST(KhoaDiaChi, FormsOfAClientAddress) {
  struct Ca {
    const char* vao;
    const char* chuan;
    const char* khoa;
  };
  const Ca cac[] = {
      {"127.0.0.1", "127.0.0.1", "loopback"},
      {"127.0.0.2", "127.0.0.2", "loopback"},
      {"127.255.1.2", "127.255.1.2", "loopback"},
      {"::ffff:127.0.0.3", "127.0.0.3", "loopback"},
      {"::1", "::1", "loopback"},
      {"128.0.0.1", "128.0.0.1", "128.0.0.1"},
      {"::ffff:10.1.2.3", "10.1.2.3", "10.1.2.3"},
      {"::2", "::2", "::/64"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::9", "2001:db8:1:2::9", "2001:db8:1:2::/64"},
      {"", "", ""},
      {"khong phai dia chi", "khong phai dia chi", "khong phai dia chi"},
  };
  for (const Ca& ca : cac) {
    EXPECT_EQ(chuanHoaDiaChi(ca.vao), ca.chuan) << ca.vao;
    EXPECT_EQ(khoaDiaChi(ca.vao), ca.khoa) << ca.vao;
  }
}

}  // namespace
}  // namespace web
