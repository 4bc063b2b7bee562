// The page scripts: served from the program itself, only under "/js/".
#include <gtest/gtest.h>

#include <string>

#include "trang/trang_web.h"

namespace {

using kiem_thu::TrangWeb;

// Checks that the script handler finds known names and answers 404 for others, and that the view
// page loads those scripts by path. Both handlers are called directly, without the router.
class TepJs : public TrangWeb {};

TEST_F(TepJs, ServesTheCompiledInScriptsAndNothingElse) {
  struct Ca {
    const char* duongDan;
    const char* coTrongThan;  // nullptr: 404
  };
  const Ca ca[] = {
      {"/js/qrcode.js", "stringToBytesFuncs['UTF-8']"},
      {"/js/xem-qr.js", "createSvgTag"},
      {"/js/khong-co.js", nullptr},
      {"/js/", nullptr},
      // The page templates live in the same table under "mau/".
      {"/js/web/index.html", nullptr},
      {"/js/index.html", nullptr},
      {"/js/qrcode.js/", nullptr},
  };
  for (const Ca& c : ca) {
    SCOPED_TRACE(c.duongDan);
    web::TraLoi w;
    web::xuLyJs(get(c.duongDan), w);
    // A null marker means the name must not be found, so the header and body checks are skipped.
    if (c.coTrongThan == nullptr) {
      EXPECT_EQ(w.trangThai, 404);
      continue;
    }
    EXPECT_EQ(w.trangThai, 200);
    EXPECT_EQ(tieuDe(w, "Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(tieuDe(w, "X-Content-Type-Options"), "nosniff");
    // A piece of the script's own text proves that the right file came back.
    EXPECT_NE(w.than.find(c.coTrongThan), std::string::npos);
  }
}

TEST_F(TepJs, TheViewPageLoadsItsScriptsFromThisSiteAndHasNoInlineScript) {
  std::string id = them("Ánh");
  web::TraLoi w;
  web::xuLyXem(ud, get("/xem?id=" + id), w);
  const std::string& html = w.than;
  EXPECT_NE(
      html.find("<script src=\"/js/qrcode.js\"></script>\n<script src=\"/js/xem-qr.js\"></script>"),
      std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  // No absolute address may appear anywhere in the page, which also rules out scripts, styles or
  // images from another host.
  EXPECT_EQ(html.find("http"), std::string::npos);
  EXPECT_NE(html.find("Quét mã QR này bằng ứng dụng WireGuard"), std::string::npos);
}

}  // namespace
