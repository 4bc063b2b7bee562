/*
 * Checks how a request path is cleaned and which registered pattern then answers it. A path that
 * is not clean, or that lacks the final slash of a registered folder, is answered with a redirect
 * and reaches no handler. The fixture's handlers write their own pattern into the body, so the
 * body shows which one ran.
 */
#include "may_chu/dinh_tuyen.h"

#include <gtest/gtest.h>

namespace web {
namespace {

// A ".." above the root is dropped, and a trailing slash survives cleaning. Hence "/bocai/sub/../"
// becomes "/bocai/" but "/bocai/sub/.." becomes "/bocai", a difference the router acts on.
TEST(LamSachDuongDan, BangTruongHop) {
  const std::pair<const char*, const char*> bang[] = {
      {"/", "/"},
      {"", "/"},
      {"/them", "/them"},
      {"/bocai/", "/bocai/"},
      {"//them", "/them"},
      {"/bocai//a.exe", "/bocai/a.exe"},
      {"/./them", "/them"},
      {"/a/../them", "/them"},
      {"/../../them", "/them"},
      {"/bocai/sub/..", "/bocai"},
      {"/bocai/sub/../", "/bocai/"},
      {"/bocai/./", "/bocai/"},
      {"/a/b/../../..", "/"},
      {"/...", "/..."},
      {"/a..b/.c", "/a..b/.c"},
  };
  for (const auto& [vao, ra] : bang) EXPECT_EQ(lamSachDuongDan(vao), ra) << vao;
}

class DinhTuyenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* m : {"/", "/them", "/login", "/bocai/", "/bocai/sub/"}) {
      std::string mau = m;
      // mau is captured by value because the loop variable is gone by the time the handler runs.
      r.dangKy(mau, [mau](const YeuCau&, TraLoi& w) { w.than = mau; });
    }
  }
  TraLoi goi(const std::string& duongDan, const std::string& truyVan = "") {
    YeuCau yc;
    yc.duongDan = duongDan;
    yc.truyVan = truyVan;
    TraLoi w;
    r.phucVu(yc, w);
    return w;
  }
  static std::string noiDen(const TraLoi& w) {
    for (const auto& [k, v] : w.tieuDe) {
      if (k == "Location") return v;
    }
    return "";
  }
  BoDinhTuyen r;
};

// A pattern ending in a slash covers everything below it, and the longest match wins:
// "/bocai/sub/x" goes to "/bocai/sub/", not "/bocai/". "/login" has no slash and matches only
// itself, and "/bocaix" falls to "/" because the slash is part of the pattern.
TEST_F(DinhTuyenTest, MauDaiNhatThang) {
  const std::pair<const char*, const char*> bang[] = {
      {"/", "/"},
      {"/them", "/"},
      {"/login", "/login"},
      {"/them/", "/"},
      {"/them/x", "/"},
      {"/khongco", "/"},
      {"/bocai/", "/bocai/"},
      {"/bocai/a.exe", "/bocai/"},
      {"/bocai/sub/x", "/bocai/sub/"},
      {"/bocaix", "/"},
  };
  for (const auto& [duongDan, mau] : bang) {
    TraLoi w = goi(duongDan);
    EXPECT_EQ(w.trangThai, 200) << duongDan;
    if (std::string(duongDan) == "/them") {
      EXPECT_EQ(w.than, "/them");
    } else {
      EXPECT_EQ(w.than, mau) << duongDan;
    }
  }
}

// Status 307 makes the client repeat the same method and body at the new place. The path is
// encoded again for Location, so a space becomes %20, while the query is appended exactly as it
// came.
TEST_F(DinhTuyenTest, DuongDanChuaSachChuyen307GiuTruyVan) {
  struct Ca {
    const char* duongDan;
    const char* truyVan;
    const char* noiDen;
  } bang[] = {
      {"//them", "", "/them"},
      {"/a/../them", "id=1&x=%20", "/them?id=1&x=%20"},
      {"/bocai/./a b.exe", "", "/bocai/a%20b.exe"},
      {"/bocai", "", "/bocai/"},
      {"/bocai", "a=1", "/bocai/?a=1"},
      {"/bocai/sub", "", "/bocai/sub/"},
  };
  for (const Ca& ca : bang) {
    TraLoi w = goi(ca.duongDan, ca.truyVan);
    EXPECT_EQ(w.trangThai, 307) << ca.duongDan;
    EXPECT_EQ(noiDen(w), ca.noiDen) << ca.duongDan;
    // Every handler in the fixture writes a non-empty body, so an empty one proves that none ran.
    EXPECT_TRUE(w.than.empty()) << "no handler may run for " << ca.duongDan;
  }
}

// Without a "/" pattern nothing catches the remaining paths, so this needs its own router and not
// the fixture's.
TEST(DinhTuyen, KhongCoMauGocThi404) {
  BoDinhTuyen r;
  r.dangKy("/them", [](const YeuCau&, TraLoi& w) { w.than = "them"; });
  YeuCau yc;
  yc.duongDan = "/khac";
  TraLoi w;
  r.phucVu(yc, w);
  EXPECT_EQ(w.trangThai, 404);
}

}  // namespace
}  // namespace web
