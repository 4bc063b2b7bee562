// One-time codes: RFC 6238's SHA-1 test vectors, the base32 of RFC 4648,
// the window of one step either way, and the otpauth URL.
#include "data/totp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// RFC 6238 appendix B: the SHA-1 key and its 8-digit codes.
const char kKhoaRfc[] = "12345678901234567890";

// A step is 30 seconds, so second 59 falls in step 1. The six-digit code is the tail of the
// eight-digit one and keeps its leading zeros: 89005924 gives 005924.
TEST(Totp, Rfc6238Sha1VectorsInEightAndSixDigits) {
  struct Ca {
    int64_t unixGiay;
    int64_t buoc;
    const char* tamChu;
    const char* sauChu;  // the same truncated number modulo 10^6
  };
  const Ca cac[] = {
      {59, 1, "94287082", "287082"},
      {1111111109, 0x23523EC, "07081804", "081804"},
      {1111111111, 0x23523ED, "14050471", "050471"},
      {1234567890, 0x273EF07, "89005924", "005924"},
      {2000000000, 0x3F940AA, "69279037", "279037"},
      {20000000000, 0x27BC86AA, "65353130", "353130"},
  };
  for (const Ca& ca : cac) {
    EXPECT_EQ(buocTotp(ca.unixGiay), ca.buoc) << ca.unixGiay;
    // maTotp takes the raw key bytes, while khopTotp further down takes the key as base32 text.
    // Without a third argument it gives six digits.
    EXPECT_EQ(maTotp(kKhoaRfc, ca.buoc, 8), ca.tamChu) << ca.unixGiay;
    EXPECT_EQ(maTotp(kKhoaRfc, ca.buoc), ca.sauChu) << ca.unixGiay;
  }
}

// Each character carries five bits and no padding is written: the 8 bits of "f" need two
// characters, MY.
TEST(Totp, Base32OfRfc4648BothWays) {
  struct Ca {
    const char* bytes;
    const char* b32;
  };
  const Ca cac[] = {{"", ""},
                    {"f", "MY"},
                    {"fo", "MZXQ"},
                    {"foo", "MZXW6"},
                    {"foob", "MZXW6YQ"},
                    {"fooba", "MZXW6YTB"},
                    {"foobar", "MZXW6YTBOI"}};
  for (const Ca& ca : cac) {
    EXPECT_EQ(base32(ca.bytes), ca.b32);
    KetQua<std::string> giai = giaiBase32(ca.b32);
    ASSERT_FALSE(giai.loi) << ca.b32;
    EXPECT_EQ(giai.giaTri, ca.bytes);
  }
  // What people paste: lower case, padding, groups of four.
  EXPECT_EQ(giaiBase32("mzxw 6ytb oi======").giaTri, "foobar");
  EXPECT_TRUE(giaiBase32("MZXW1").loi) << "1 is not in the alphabet";
  EXPECT_EQ(base32(kKhoaRfc), "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
  // 32 characters of five bits are 160 bits, a key of 20 bytes like the RFC's. The next line shows
  // that each call makes a new one.
  EXPECT_EQ(taoKhoaTotp().size(), 32u);
  EXPECT_NE(taoKhoaTotp(), taoKhoaTotp());
}

TEST(Totp, AcceptsTheStepBeforeAndAfterOnly) {
  const std::string khoa = base32(kKhoaRfc);
  // The step of second 1111111111 in the vectors above; the step before it is the vector of
  // 1111111109.
  const int64_t buoc = 0x23523ED;
  struct Ca {
    int64_t lech;  // the step of the code typed, from the current one
    // The step the code belongs to, which may be a neighbour of the current one, or nullopt when
    // no step in the window matches.
    std::optional<int64_t> khop;
  };
  const Ca cac[] = {
      {-2, std::nullopt}, {-1, buoc - 1}, {0, buoc}, {1, buoc + 1}, {2, std::nullopt}};
  for (const Ca& ca : cac) {
    EXPECT_EQ(khopTotp(khoa, maTotp(kKhoaRfc, buoc + ca.lech), buoc), ca.khop) << ca.lech;
  }
}

TEST(Totp, ReadsSixDigitsOnly) {
  const std::string khoa = base32(kKhoaRfc);
  // Step 1 lets the window reach over steps 0 to 2.
  const int64_t buoc = 1;  // code 287082
  struct Ca {
    const char* ma;
    bool khop;
  };
  // Spaces are ignored wherever they stand, but the digits must be exactly six. 94287082 is the
  // eight-digit code of this very step and is refused, although its last six digits would match.
  const Ca cac[] = {
      {"287082", true},  {"287 082", true},  {" 287082 ", true},
      {"28708", false},  {"2870820", false}, {"94287082", false},
      {"28708a", false}, {"", false},        {"287083", false},
  };
  for (const Ca& ca : cac) EXPECT_EQ(khopTotp(khoa, ca.ma, buoc).has_value(), ca.khop) << ca.ma;
  EXPECT_FALSE(khopTotp("", "287082", buoc)) << "no secret, no code";
  // Such a secret is answered like a wrong code, with nullopt and no error of its own.
  EXPECT_FALSE(khopTotp("!!", "287082", buoc)) << "a secret that does not decode";
}

TEST(Totp, OtpauthUrlEscapesTheUserName) {
  EXPECT_EQ(urlOtpauth("admin", "JBSWY3DP"),
            "otpauth://totp/ZEK%20VPN:admin?secret=JBSWY3DP&issuer=ZEK%20VPN");
  // Escaping goes byte by byte over the UTF-8 text: ì is two bytes, %C3%AC. A space becomes %20
  // and not a plus sign. The colon between issuer and user stays bare, since it separates the two.
  EXPECT_EQ(urlOtpauth("Bình an&b", "JBSWY3DP"),
            "otpauth://totp/ZEK%20VPN:B%C3%ACnh%20an%26b?secret=JBSWY3DP&issuer=ZEK%20VPN");
}

}  // namespace
