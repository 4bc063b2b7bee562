// The page set: what every page shares, the login page, escaping and the
// engine rules the pages rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "trang/mau_nhung.h"
#include "trang/trang_web.h"

namespace {

using kiem_thu::TrangWeb;

bool co(const std::string& html, const std::string& s) { return html.find(s) != std::string::npos; }

class Mau : public TrangWeb {
 protected:
  // Each page as its handler renders it.
  std::string trang(const std::string& ten) {
    // The login page is rendered directly with empty data, while the others go through their
    // handlers, which fill in the data. A name that matches none of the tests above ends up at the
    // client page.
    web::TraLoi w;
    if (ten == "login.html") {
      ud.hienTrang(w, ten, web::DuLieuTrang());
    } else if (ten == "index.html") {
      web::xuLyBang(ud, get("/"), w);
    } else if (ten == "thietlap.html") {
      web::xuLyThietLap(ud, get("/thietlap"), w);
    } else {
      // A client named A is added first and its id goes into the query, so this branch changes the
      // stored clients. The title "Cấu hình A" expected below comes from that name.
      web::xuLyXem(ud, get("/xem?id=" + them("A")), w);
    }
    EXPECT_EQ(w.trangThai, 200) << ten;
    EXPECT_EQ(tieuDe(w, "Content-Type"), "text/html; charset=utf-8") << ten;
    return w.than;
  }

  // Returns the embedded template as stored, before any rendering, so tags and sections are still
  // in it. An unknown name gives an empty string.
  static std::string nguon(const std::string& ten) {
    for (size_t i = 0; i < web::kSoFileMau; ++i) {
      if (web::kFileMau[i].ten == "mau/" + ten) {
        return std::string(reinterpret_cast<const char*>(web::kFileMau[i].duLieu),
                           web::kFileMau[i].doDai);
      }
    }
    return "";
  }
};

TEST_F(Mau, EveryPageIsVietnameseUtf8WithTheStyleBlockAndItsTitle) {
  struct Ca {
    const char* trang;
    const char* tieuDe;
  };
  for (const Ca& ca : {Ca{"login.html", "<title>ZEK VPN - Dang nhap</title>"},
                       Ca{"index.html", "<title>ZEK VPN</title>"},
                       Ca{"thietlap.html", "<title>ZEK VPN - Thiết lập</title>"},
                       Ca{"xem.html", "<title>Cấu hình A</title>"}}) {
    std::string html = trang(ca.trang);
    SCOPED_TRACE(ca.trang);
    // Searching backwards from position 0 can match only at the very start, so nothing may come
    // before the doctype.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_TRUE(co(html, "<html lang=\"vi\">"));
    EXPECT_TRUE(co(html, "<meta charset=\"utf-8\">"));
    EXPECT_TRUE(co(html, "content=\"width=device-width, initial-scale=1\""));
    EXPECT_TRUE(co(html, ca.tieuDe));
    // The style block sits inside the head.
    size_t style = html.find("<style>");
    ASSERT_NE(style, std::string::npos);
    EXPECT_TRUE(co(html, "--do:#d32f2f"));
    EXPECT_LT(style, html.find("</head>"));
    EXPECT_EQ(co(html, "class=\"top\""), std::string(ca.trang) != "login.html");
  }
}

TEST_F(Mau, EveryClassThePagesUseHasARuleInTheStyleSheet) {
  // The raw templates are read, not rendered pages, so that classes inside a section which some
  // data would leave out are checked too.
  std::string css = nguon("style.html");
  std::regex lop("class=\"([^\"]*)\"");
  for (const char* ten : {"login.html", "index.html", "thietlap.html", "xem.html"}) {
    std::string html = nguon(ten);
    for (std::sregex_iterator it(html.begin(), html.end(), lop), het; it != het; ++it) {
      std::string ds = (*it)[1];
      // Splits the attribute at spaces. For "nut nho" the first space is at 3, giving "nut"; the
      // next search starts at 4, finds none, is capped at the length 7 and gives "nho"; the start
      // then becomes 8 and the loop ends.
      for (size_t dau = 0; dau < ds.size();) {
        size_t cuoi = std::min(ds.find(' ', dau), ds.size());
        std::string c = ds.substr(dau, cuoi - dau);
        // The character after the name matters: without it a class "nut" would be satisfied by a
        // rule for a longer name that begins the same way.
        EXPECT_TRUE(co(css, "." + c + "{") || co(css, "." + c + " ") || co(css, "." + c + "."))
            << ten << ": class " << c;
        dau = cuoi + 1;
      }
    }
  }
}

TEST_F(Mau, NoTemplateInsertsAValueUnescaped) {
  for (size_t i = 0; i < web::kSoFileMau; ++i) {
    std::string s(reinterpret_cast<const char*>(web::kFileMau[i].duLieu), web::kFileMau[i].doDai);
    // Triple braces and the ampersand form both insert a value without escaping. A change of
    // delimiters is refused as well, because tags written with other delimiters would slip past
    // these searches.
    EXPECT_FALSE(co(s, "{{{")) << web::kFileMau[i].ten;
    EXPECT_FALSE(co(s, "{{&")) << web::kFileMau[i].ten;
    EXPECT_FALSE(co(s, "{{=")) << web::kFileMau[i].ten;
  }
}

TEST_F(Mau, LoginPageShowsItsWarningOnlyForANonEmptyError) {
  std::string tron = trang("login.html");
  // The closing quote and bracket tie the search to an element's class attribute; the bare word
  // would also match the rule in the style block.
  EXPECT_FALSE(co(tron, "canhbao\">"));
  EXPECT_TRUE(co(tron, "🔒 ZEK VPN"));
  EXPECT_TRUE(co(tron, "action=\"/login\""));
  EXPECT_TRUE(co(tron, "name=\"user\" value=\"\" autocomplete=\"username\" autofocus"));
  EXPECT_TRUE(co(tron, "type=\"password\" id=\"pass\" name=\"pass\""));
  EXPECT_TRUE(co(tron, "Đăng nhập</button>"));

  // An empty text must count as no error, a plain one shows the box, and the last one also checks
  // that markup in the message is escaped.
  for (const char* loi : {"", "Sai tai khoan hoac mat khau", "<b>x</b> & \"y\""}) {
    web::DuLieuTrang d;
    d.set("Loi", std::string(loi));
    web::TraLoi w;
    ud.hienTrang(w, "login.html", d);
    bool canCanhBao = *loi != '\0';
    EXPECT_EQ(co(w.than, "<div class=\"canhbao\">"), canCanhBao) << loi;
    EXPECT_FALSE(co(w.than, "<b>x</b>"));
    if (canCanhBao && std::string(loi)[0] == '<') {
      EXPECT_TRUE(co(w.than, "&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;"));
    }
  }
}

TEST_F(Mau, AnUnknownPageIsAFaultNotAnEmptyPage) {
  web::TraLoi w;
  ud.hienTrang(w, "khong-co.html", web::DuLieuTrang());
  EXPECT_EQ(w.trangThai, 500);
}

TEST_F(Mau, ValuesAreEscapedForTextAndForQuotedAttributes) {
  // Settings values land in value="..." attributes.
  cfg.DiemCuoi = "x\" onfocus=\"alert(1)";
  cfg.DiaChiWeb = "a'b<c>&";
  std::string html = trang("thietlap.html");
  // The quote inside the setting becomes &quot;, so the browser keeps onfocus as part of the value
  // and does not read it as a new attribute.
  EXPECT_TRUE(co(html, "value=\"x&quot; onfocus=&quot;alert(1)\""));
  EXPECT_TRUE(co(html, "value=\"a&apos;b&lt;c&gt;&amp;\""));
  EXPECT_FALSE(co(html, "onfocus=\"alert"));
}

}  // namespace
