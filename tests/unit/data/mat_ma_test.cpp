/*
 * Checks key exchange, key pairs, Base64, password hashing and random strings against fixed
 * vectors or against each other. The raw X25519 function is proved first with published values,
 * then used to confirm that a generated public key belongs to its private key. Password hashes are
 * compared with fixed results, because a change in the scheme would make stored hashes useless.
 * Where the wg tool is installed, it serves as a second opinion on key pairs.
 */
#include "data/mat_ma.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Turns two hex digits at a time into one byte. An odd last digit is dropped, and std::stoi throws
// if a pair does not start with a hex digit.
std::string tuHex(const std::string& hex) {
  std::string ra;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    ra.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return ra;
}

// RFC 7748, section 6.1.
TEST(X25519, MatchesRfc7748Vectors) {
  const std::string alicePriv =
      tuHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
  const std::string bobPriv =
      tuHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
  std::string coSo(32, '\0');
  // The X25519 base point is 9, written as 32 little-endian bytes, so the 9 goes first and zeros
  // follow.
  coSo[0] = 9;
  EXPECT_EQ(maHex(x25519(alicePriv, coSo).giaTri),
            "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  EXPECT_EQ(maHex(x25519(bobPriv, coSo).giaTri),
            "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
  const std::string bobPub = x25519(bobPriv, coSo).giaTri;
  // One private key with the other side's public key gives the shared secret.
  EXPECT_EQ(maHex(x25519(alicePriv, bobPub).giaTri),
            "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
}

TEST(TaoCapKhoa, GivesBase64KeysWhosePublicHalfFollowsFromThePrivate) {
  KetQua<CapKhoa> cap = taoCapKhoa();
  ASSERT_FALSE(cap.loi);
  // 32 key bytes take 44 Base64 characters: ten full groups give 40, and the last two bytes give
  // three more and one "=".
  ASSERT_EQ(cap.giaTri.Rieng.size(), 44u);
  ASSERT_EQ(cap.giaTri.Cong.size(), 44u);
  EXPECT_EQ(cap.giaTri.Rieng.back(), '=');
  std::string rieng = giaiBase64(cap.giaTri.Rieng).giaTri;
  std::string coSo(32, '\0');
  coSo[0] = 9;
  EXPECT_EQ(base64(x25519(rieng, coSo).giaTri), cap.giaTri.Cong);
  EXPECT_NE(taoCapKhoa().giaTri.Rieng, cap.giaTri.Rieng);
}

#ifndef _WIN32
// WireGuard's own tool must derive the same public key from our private key.
TEST(TaoCapKhoa, AgreesWithWgPubkey) {
  if (std::system("command -v wg >/dev/null 2>&1") != 0) GTEST_SKIP() << "wireguard-tools missing";
  CapKhoa cap = taoCapKhoa().giaTri;
  // Base64 has no quote character, so the key cannot end the single-quoted shell word.
  std::string lenh = "echo '" + cap.Rieng + "' | wg pubkey";
  FILE* p = popen(lenh.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[128] = {};
  ASSERT_NE(fgets(buf, sizeof buf, p), nullptr);
  pclose(p);
  EXPECT_EQ(std::string(buf), cap.Cong + "\n");
}
#endif

TEST(Base64, RoundTripsEveryLength) {
  const struct {
    std::string tho, ma;
  } bang[] = {{"", ""},
              {"f", "Zg=="},
              {"fo", "Zm8="},
              {"foo", "Zm9v"},
              {"foob", "Zm9vYg=="},
              {"fooba", "Zm9vYmE="},
              {"foobar", "Zm9vYmFy"},
              {"\xff\xfe", "//4="}};
  for (const auto& c : bang) {
    EXPECT_EQ(base64(c.tho), c.ma);
    EXPECT_EQ(giaiBase64(c.ma).giaTri, c.tho);
  }
  // Wrong length, too much padding, data after padding, a character outside the alphabet, and
  // padding at the front.
  for (const char* sai : {"Zg=", "Z===", "Zg=a", "Z!==", "=Zg="}) {
    EXPECT_TRUE(giaiBase64(sai).loi) << sai;
  }
}

// Reference values computed independently (Python hashlib).
TEST(BamMatKhau, IsSha256OfSaltColonPasswordThen50000Rounds) {
  EXPECT_EQ(bamMatKhau("matkhau", "ABCDEFGHJKLMNPQR"),
            "597e7f632cae15581eb13f72725176fc26db1942b6ac52e4b59241f4f717796b");
  EXPECT_EQ(bamMatKhau("", "abc"),
            "59ab4b5a46bff46530350e35ed56ae01700fd83f9c28e40d7f1b55f67fc5c2ee");
  EXPECT_EQ(bamMatKhau("mật khẩu ", "s"),
            "0a3e5c7b25eeb335fd5db1015367201932251d913dddaa74366999130a1dca06");
  // The salts differ only in their last letter, R against S, and that alone must change the hash.
  EXPECT_NE(bamMatKhau("matkhau", "ABCDEFGHJKLMNPQS"), bamMatKhau("matkhau", "ABCDEFGHJKLMNPQR"));
}

TEST(KiemTraMatKhau, AcceptsOnlyTheExactPassword) {
  const std::string salt = "ABCDEFGHJKLMNPQR";
  const std::string hash = bamMatKhau("Bi Mat", salt);
  EXPECT_TRUE(kiemTraMatKhau("Bi Mat", salt, hash));
  for (const char* sai : {"bi mat", "Bi Mat ", "", "Bi Ma"}) {
    EXPECT_FALSE(kiemTraMatKhau(sai, salt, hash)) << sai;
  }
  // A stored hash with its first digit missing is refused, not compared over the shorter length.
  EXPECT_FALSE(kiemTraMatKhau("Bi Mat", salt, hash.substr(1)));
}

TEST(ChuoiNgauNhien, UsesOnlyTheAlphabetAndReachesAllOfIt) {
  // 50 strings of 40 make 2000 draws. With even odds over 56 characters, the chance of missing
  // some character is about 1 in 10^13, so the count below does not fail by luck.
  std::set<char> thay;
  for (int i = 0; i < 50; ++i) {
    std::string s = chuoiNgauNhien(40);
    ASSERT_EQ(s.size(), 40u);
    for (char c : s) {
      ASSERT_NE(std::string(kBangChu).find(c), std::string::npos) << c;
      thay.insert(c);
    }
  }
  // 26 capitals, 26 small letters and 10 digits make 62; without the six look-alikes below, 56
  // remain.
  EXPECT_EQ(thay.size(), 56u);
  for (char nham : {'I', 'O', 'l', 'o', '0', '1'}) EXPECT_EQ(thay.count(nham), 0u);
  EXPECT_EQ(chuoiNgauNhien(0), "");
}

}  // namespace
