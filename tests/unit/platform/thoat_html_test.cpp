// Text put into a page.
#include "platform/thoat_html.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Text is not checked for earlier escaping: an ampersand that already starts an entity is escaped
// again, so callers must escape once only.
TEST(ThoatHtml, EscapesTheFiveSpecialCharactersOnly) {
  const struct {
    // Explicit lengths keep the NUL inside the row: 3 bytes go in and 6 come out.
    std::string vao, ra;
  } bang[] = {
      {"", ""},
      {"Công ty ABC", "Công ty ABC"},
      {"<b>x</b> & \"y\"", "&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;"},
      {"a'b", "a&apos;b"},
      {"&amp;", "&amp;amp;"},
      {"\"\"", "&quot;&quot;"},
      {"x\" onfocus=\"alert(1)", "x&quot; onfocus=&quot;alert(1)"},
      {std::string("a\0<", 3), std::string("a\0&lt;", 6)},
      {"\xff<\xfe", "\xff&lt;\xfe"},  // bytes that are no UTF-8 pass as they are
  };
  for (const auto& c : bang) {
    EXPECT_EQ(platform::thoatHtml(c.vao), c.ra) << c.vao;
    // The appending form must leave what the target already holds untouched.
    std::string ra = "truoc|";
    platform::themThoatHtml(ra, c.vao);
    EXPECT_EQ(ra, "truoc|" + c.ra) << c.vao;
  }
}

}  // namespace
