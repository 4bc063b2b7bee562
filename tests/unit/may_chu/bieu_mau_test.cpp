/*
 * Turns form bodies and query strings into ordered lists of name and value, then checks which list
 * a lookup prefers and how a path is encoded for a URL. phanTichThan fills its last argument and
 * returns something that tests true on failure, so ASSERT_FALSE here means the body was read.
 */
#include <gtest/gtest.h>

#include "may_chu/http.h"

namespace web {
namespace {

// Pairs are split before they are decoded, so "a%26b%3Dc" yields the single value "a&b=c". A
// repeated name keeps both entries in order, and "x" without an equals sign gets an empty value.
TEST(PhanTichThan, UrlEncoded) {
  CapGiaTri ra;
  ASSERT_FALSE(phanTichThan("application/x-www-form-urlencoded; charset=UTF-8",
                            "ten=M%C3%A1y+1&ghi_chu=a%26b%3Dc&ten=hai&rong=&x", ra));
  CapGiaTri mong = {
      {"ten", "M\xc3\xa1y 1"}, {"ghi_chu", "a&b=c"}, {"ten", "hai"}, {"rong", ""}, {"x", ""}};
  EXPECT_EQ(ra, mong);
}

// Text before the first boundary is skipped, and header names match in either case. "--XyZ" inside
// the pass value does not end that part because it does not start a line. The part with a filename
// leaves no entry in the result.
TEST(PhanTichThan, Multipart) {
  std::string than =
      "preamble\r\n"
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"user\"\r\n\r\n"
      "admin\r\n"
      "--XyZ\r\n"
      "content-disposition: form-data; name=\"pass\"\r\n"
      "Content-Type: text/plain\r\n\r\n"
      "a\r\nb--XyZ c\r\n"
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"tep\"; filename=\"x.txt\"\r\n\r\n"
      "noi dung file\r\n"
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"q\\\"uote\"\r\n\r\n"
      "\r\n"
      "--XyZ--\r\n";
  CapGiaTri ra;
  ASSERT_FALSE(phanTichThan("multipart/form-data; boundary=\"XyZ\"", than, ra));
  CapGiaTri mong = {{"user", "admin"}, {"pass", "a\r\nb--XyZ c"}, {"q\"uote", ""}};
  EXPECT_EQ(ra, mong);
}

TEST(PhanTichThan, MultipartHongLaLoi) {
  const char* bang[] = {
      "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1",  // never closed
      "khong co ranh gioi",
      "--B\r\nContent-Disposition: form-data; name=\"a\"",
  };
  for (const char* than : bang) {
    CapGiaTri ra;
    EXPECT_TRUE(phanTichThan("multipart/form-data; boundary=B", than, ra)) << than;
  }
  CapGiaTri ra;
  // Without a boundary parameter the body must be refused. This body is exactly what a delimiter
  // line with an empty boundary would look like.
  EXPECT_TRUE(phanTichThan("multipart/form-data", "--\r\n", ra)) << "no boundary";
}

TEST(PhanTichThan, KieuKhacKhongCoGiaTri) {
  CapGiaTri ra;
  EXPECT_FALSE(phanTichThan("application/json", "{\"user\":\"admin\"}", ra));
  EXPECT_FALSE(phanTichThan("", "user=admin", ra));
  EXPECT_TRUE(ra.empty());
}

// For "user" the body holds "than" and "hai" and the query holds "q": giaTriForm returns the first
// body value, while giaTriQuery ignores the body.
TEST(GiaTriForm, ThanTruocTruyVan) {
  YeuCau yc;
  yc.giaTriTruyVan = phanTichTruyVan("user=q&pass=q&chi_query=1");
  ASSERT_FALSE(
      phanTichThan("application/x-www-form-urlencoded", "user=than&user=hai&pass=", yc.giaTriThan));
  EXPECT_EQ(yc.giaTriForm("user"), "than");
  EXPECT_EQ(yc.giaTriForm("pass"), "") << "an empty body value still wins over the query";
  EXPECT_EQ(yc.giaTriForm("chi_query"), "1");
  EXPECT_EQ(yc.giaTriForm("khong_co"), "");
  EXPECT_EQ(yc.giaTriQuery("user"), "q");
}

TEST(MaHoaDuongDan, GiuGachVaKyTuAnToan) {
  EXPECT_EQ(maHoaDuongDan("/bocai/a b?#%\xc3\xa1.exe"), "/bocai/a%20b%3F%23%25%C3%A1.exe");
  EXPECT_EQ(maHoaDuongDan("/x-._~$&+,:;=@"), "/x-._~$&+,:;=@");
}

}  // namespace
}  // namespace web
