/*
 * Checks how login sessions are issued, recognised, expired and ended. Each fixture test runs a
 * BoPhien on a fake environment whose monotonic clock is set by hand, so time limits can be tested
 * to the nanosecond. A login leaves its token in the Set-Cookie header of a response; the tests
 * send it back in a Cookie header and ask whether it is still accepted. The session count then
 * shows whether a refused entry was really removed. The last test covers the splitting of cookie
 * headers by itself.
 */
#include "trang/phien.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/moi_truong_gia.h"

namespace web {
namespace {

class PhienTest : public ::testing::Test {
 protected:
  // The sessions' clock, set by each test.
  PhienTest() { mt.datDonDieu(1000); }
  // Must be declared before bo, which is constructed from it; members are initialised in the order
  // of their declaration.
  kiem_thu::MoiTruongGia mt;
  BoPhien bo{mt};

  // Logs in and returns the token from the Set-Cookie header.
  std::string dangNhap() {
    TraLoi w;
    bo.taoPhien(w);
    EXPECT_EQ(w.tieuDe.size(), 1u);
    std::smatch m;
    // A named string is needed because the match results point into it and are read after the
    // matching.
    std::string cookie = w.tieuDe.at(0).second;
    EXPECT_EQ(w.tieuDe.at(0).first, "Set-Cookie");
    EXPECT_TRUE(std::regex_match(
        cookie, m, std::regex("rededo_sess=([0-9a-f]{48}); Path=/; HttpOnly; SameSite=Lax")))
        << cookie;
    // If the header has the wrong form the failure is already recorded, and the empty token makes
    // the caller's checks fail too.
    return m.size() > 1 ? m[1].str() : "";
  }
  static YeuCau voiCookie(const std::string& cookie) {
    YeuCau yc;
    yc.tieuDe.emplace_back("Cookie", cookie);
    return yc;
  }
  size_t soPhien() { return bo.soPhien(); }
};

TEST_F(PhienTest, HetHanSauDung8GioVaBiXoa) {
  std::string token = dangNhap();
  YeuCau yc = voiCookie("rededo_sess=" + token);
  // Used every 50 minutes, so that it never sits idle for an hour: use
  // does not extend the eight hours.
  for (int64_t t = 1000; t < 1000 + kThoiHanPhienNs; t += 50LL * 60 * 1000000000) {
    mt.datDonDieu(t);
    ASSERT_TRUE(bo.daDangNhap(yc));
  }
  // The last use in the loop was at 450 minutes, so only 30 minutes have passed without use. The
  // refusal one nanosecond later can therefore come only from the eight-hour limit.
  mt.datDonDieu(1000 + kThoiHanPhienNs);
  EXPECT_TRUE(bo.daDangNhap(yc)) << "accepted at exactly eight hours";
  EXPECT_EQ(soPhien(), 1u);
  mt.themThoiGian(1);
  EXPECT_FALSE(bo.daDangNhap(yc));
  EXPECT_EQ(soPhien(), 0u) << "the expired entry is deleted when presented";
  // At this time the session would be valid again if it had only been refused and not deleted.
  mt.datDonDieu(1000);
  EXPECT_FALSE(bo.daDangNhap(yc)) << "a deleted session does not come back";
}

TEST_F(PhienTest, TokenPhanBietChuHoaVaMoiLanMoi) {
  std::string a = dangNhap();
  std::string b = dangNhap();
  EXPECT_NE(a, b);
  std::string hoa = a;
  // The cast to unsigned char is required because toupper is undefined for negative values other
  // than EOF.
  for (char& c : hoa) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(bo.daDangNhap(voiCookie("rededo_sess=" + hoa)));
  EXPECT_TRUE(bo.daDangNhap(voiCookie("rededo_sess=" + a)));
  EXPECT_TRUE(bo.daDangNhap(voiCookie("rededo_sess=" + b)));
}

TEST_F(PhienTest, XoaPhienChiXoaPhienCuaYeuCau) {
  std::string a = dangNhap();
  std::string b = dangNhap();
  bo.xoaPhien(voiCookie("rededo_sess=" + a));
  bo.xoaPhien(YeuCau());  // no cookie: nothing happens
  EXPECT_FALSE(bo.daDangNhap(voiCookie("rededo_sess=" + a)));
  EXPECT_TRUE(bo.daDangNhap(voiCookie("rededo_sess=" + b)));
}

TEST_F(PhienTest, CookieDauTienHopLeDuocDung) {
  std::string token = dangNhap();
  struct Ca {
    std::vector<std::string> tieuDe;
    bool dangNhap;
  } bang[] = {
      {{"rededo_sess=" + token}, true},
      {{"a=1; rededo_sess=" + token + "; b=2"}, true},
      {{"rededo_sess=\"" + token + "\""}, true},
      {{"rededo_sess=" + token, "rededo_sess=khac"}, true},
      {{"rededo_sess=khac", "rededo_sess=" + token}, false},
      {{"rededo_sess=khac; rededo_sess=" + token}, false},
      // A malformed value is skipped, so the next well-formed one counts.
      {{"rededo_sess=a\\b; rededo_sess=" + token}, true},
      {{"rededo_sess=\"x; rededo_sess=" + token}, true},
      {{"REDEDO_SESS=" + token}, false},
      {{"rededo_sess =" + token}, false},
      {{}, false},
  };
  // The first well-formed cookie of that name decides, even if its token is wrong and a correct
  // one follows. Quotes around the value are removed, the name is case-sensitive, and a space
  // before the equals sign makes it a different name. The header name itself is matched in lower
  // case too.
  for (const Ca& ca : bang) {
    YeuCau yc;
    for (const std::string& t : ca.tieuDe) yc.tieuDe.emplace_back("cookie", t);
    EXPECT_EQ(bo.daDangNhap(yc), ca.dangNhap) << (ca.tieuDe.empty() ? "" : ca.tieuDe.back());
  }
}

TEST_F(PhienTest, CanDangNhapChuyenVeLogin) {
  bool daChay = false;
  XuLy h = canDangNhap(bo, [&](const YeuCau&, TraLoi& w) {
    daChay = true;
    w.than = "ok";
  });
  TraLoi w;
  // An unknown token must lead to the redirect without the wrapped handler running at all.
  h(voiCookie("rededo_sess=0123"), w);
  EXPECT_FALSE(daChay);
  EXPECT_EQ(w.trangThai, 303);
  ASSERT_EQ(w.tieuDe.size(), 1u);
  EXPECT_EQ(w.tieuDe[0].second, "/login");

  // A new response is used because the first one already holds the redirect.
  TraLoi w2;
  h(voiCookie("rededo_sess=" + dangNhap()), w2);
  EXPECT_TRUE(daChay);
  EXPECT_EQ(w2.than, "ok");
}

TEST_F(PhienTest, EndsAfterAnHourUnusedAndABackgroundRefreshIsNoUse) {
  constexpr int64_t kPhut = 60LL * 1000000000;
  struct Buoc {
    int64_t phut;  // minutes after login
    bool hoatDong;  // a request that counts as use
    bool conSong;
  };
  // The refresh at 118 minutes is what the last step tests: had it counted as use, the session
  // would have been idle for only 2 minutes at 120 and would still be alive.
  const Buoc cac[] = {
      {59, true, true},     // used: the hour starts again
      {118, false, true},   // 59 idle minutes: still alive; a refresh is no use
      {120, false, false},  // 61 minutes since the last use
  };
  std::string token = dangNhap();
  YeuCau yc = voiCookie("rededo_sess=" + token);
  for (const Buoc& b : cac) {
    mt.datDonDieu(1000 + b.phut * kPhut);
    EXPECT_EQ(bo.taiKhoanCua(yc, b.hoatDong).has_value(), b.conSong) << b.phut << " minutes";
  }
  EXPECT_EQ(soPhien(), 0u) << "the idle session is deleted when presented";
}

TEST_F(PhienTest, SessionsBelongToAccountsAndEndByIdOrAccount) {
  // Logs in for the given account and address, then keeps the Set-Cookie text up to the first
  // semicolon, which is just the name and token that a browser sends back.
  auto phien = [this](const std::string& taiKhoan, const std::string& diaChi) {
    TraLoi w;
    bo.taoPhien(w, taiKhoan, diaChi);
    std::string c = w.tieuDe.at(0).second;
    return voiCookie(c.substr(0, c.find(';')));
  };
  YeuCau a1 = phien("an", "10.0.0.1"), a2 = phien("an", "10.0.0.2"), b = phien("binh", "10.0.0.3");
  EXPECT_EQ(bo.taiKhoanCua(a1), "an");
  EXPECT_EQ(bo.taiKhoanCua(b), "binh");

  // Limited to one account the list holds two sessions, the earlier login first; without an
  // account it holds all three.
  std::vector<ThongTinPhien> cuaAn = bo.danhSach(std::string("an"));
  ASSERT_EQ(cuaAn.size(), 2u);
  EXPECT_EQ(bo.danhSach(std::nullopt).size(), 3u);
  EXPECT_EQ(cuaAn[0].diaChi, "10.0.0.1");
  EXPECT_EQ(cuaAn[0].id, BoPhien::idCua(a1));
  EXPECT_EQ(cuaAn[0].id.size(), 16u);
  EXPECT_EQ(cuaAn[0].id.find(a1.cookie(kTenCookiePhien)->substr(0, 16)), std::string::npos)
      << "the id does not give the token away";

  // Another account's session is not ended by id in an account's name.
  EXPECT_FALSE(bo.xoaTheoId(BoPhien::idCua(b), std::string("an")));
  EXPECT_TRUE(bo.daDangNhap(b));
  EXPECT_EQ(bo.xoaTheoId(BoPhien::idCua(a2), std::string("an")), "an");
  EXPECT_FALSE(bo.daDangNhap(a2));

  YeuCau a3 = phien("an", "10.0.0.4");
  // The session in the request is kept, and the other sessions of its account end.
  bo.xoaPhienKhac(a1);
  EXPECT_TRUE(bo.daDangNhap(a1));
  EXPECT_FALSE(bo.daDangNhap(a3));
  EXPECT_TRUE(bo.daDangNhap(b)) << "the other sessions of the same account only";

  EXPECT_EQ(bo.xoaCuaTaiKhoan("binh"), 1u);
  EXPECT_FALSE(bo.daDangNhap(b));
  EXPECT_TRUE(bo.daDangNhap(a1));
}

TEST(PhanTichCookie, BoQuaCookieHong) {
  // Dropped are the pair without a name, the one without an equals sign and the one whose quote
  // never closes. Spaces around a pair are trimmed, but a space or comma inside a value stays.
  // Pairs of the second header follow those of the first.
  CapGiaTri ds = phanTichCookie({"a=1;b=2 ;  c=\"3\"; =x; d; e=\"; f=g h", "g=,"});
  CapGiaTri mong = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"f", "g h"}, {"g", ","}};
  EXPECT_EQ(ds, mong);
}

}  // namespace
}  // namespace web
