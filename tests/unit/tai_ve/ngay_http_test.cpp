/*
 * Checks that Unix seconds turn into the HTTP date form and that the standard's three date
 * spellings read back to the same second, while malformed text gives an empty result.
 */
#include "tai_ve/ngay_http.h"

#include <gtest/gtest.h>

namespace web {
namespace {

TEST(NgayHttp, VietVaDocBaKieu) {
  EXPECT_EQ(ngayHttp(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(ngayHttp(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(ngayHttp(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
  EXPECT_EQ(docNgayHttp("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  EXPECT_EQ(docNgayHttp("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777);
  EXPECT_EQ(docNgayHttp("Sun Nov  6 08:49:37 1994"), 784111777);
  // 4102444799 is the last second of 2099, past the signed 32-bit range, so the round trip needs
  // 64-bit arithmetic.
  for (int64_t t : {int64_t{1}, int64_t{1700000000}, int64_t{4102444799}}) {
    EXPECT_EQ(docNgayHttp(ngayHttp(t)), t);
  }
  for (const char* sai : {"", "hom qua", "Sun, 06 Nov 1994 08:49:37 PST",
                          "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT x"}) {
    EXPECT_FALSE(docNgayHttp(sai).has_value()) << sai;
  }
}

}  // namespace
}  // namespace web
