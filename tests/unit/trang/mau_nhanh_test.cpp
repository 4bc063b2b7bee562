// The page engine against kainjow's mustache, the engine whose reading of the
// templates it keeps: the same output for every construct the pages use.
#include "trang/mau_nhanh.h"

#include <gtest/gtest.h>

#include <kainjow/mustache.hpp>
#include <string>
#include <utility>

namespace {

using web::DuLieuTrang;
using web::MauNhanh;
namespace mst = kainjow::mustache;

// Parses nguon and renders it with d into an empty string, so the result holds only this render's
// output. A parse error is reported with its text, but the helper runs on, and the caller's
// comparison then fails as well.
std::string ve(const std::string& nguon, const DuLieuTrang& d) {
  KetQua<MauNhanh> m = MauNhanh::doc(nguon);
  EXPECT_FALSE(m.loi) << m.loi.text();
  std::string ra;
  m.giaTri.ve(d, ra);
  return ra;
}

// One data set serves every template of the comparison. It covers a text that needs escaping, both
// booleans, an empty list, nested objects and two lists. The key "khong" is left out on purpose:
// templates use it to look up something missing, so adding it here would change what they test.
DuLieuTrang duLieu() {
  DuLieuTrang d;
  d["x"] = DuLieuTrang("<a href=\"x\">T'A & B</a>");
  d["t"] = DuLieuTrang(true);
  d["f"] = DuLieuTrang(false);
  d["s"] = DuLieuTrang("chữ");
  d["rong"] = DuLieuTrang(DuLieuTrang::type::list);
  DuLieuTrang o;
  o["k"] = DuLieuTrang("trong");
  DuLieuTrang sau;
  sau["b"] = DuLieuTrang("sâu");
  o["a"] = std::move(sau);
  d["o"] = std::move(o);
  DuLieuTrang l{DuLieuTrang::type::list};
  for (const char* n : {"một", "hai", "<ba>"}) {
    DuLieuTrang muc;
    muc["n"] = DuLieuTrang(n);
    l.push_back(muc);
  }
  d["l"] = std::move(l);
  // These items are plain texts, not objects, so only {{.}} can reach them; the items of "l" are
  // reached by their key n.
  DuLieuTrang chu{DuLieuTrang::type::list};
  chu.push_back(DuLieuTrang("p"));
  chu.push_back(DuLieuTrang("q&"));
  d["chu"] = std::move(chu);
  return d;
}

TEST(MauNhanh, RendersAsKainjowMustacheDoes) {
  const char* const mau[] = {
      "a{{x}}b",
      "{{{x}}}|{{&x}}|{{ x }}",
      "{{o.k}} {{o.a.b}} {{o.khong}} {{khong.k}}",
      "{{#o}}{{k}} {{x}} {{a.b}}{{/o}}",
      "<ul>\n{{#l}}\n<li>{{n}}</li>\n{{/l}}\n</ul>\n",
      "  {{#l}}  \n  {{n}}\n  {{/l}}  \nsau\n",
      "x\n{{^f}}\nkhong\n{{/f}}\ny",
      "a\n{{#f}}\nX\n{{/f}}\nb\n",
      "a\n{{#rong}}\nX\n{{/rong}}\n{{^rong}}trong rong{{/rong}}\nb",
      "  {{#t}} {{/t}}  \nz",
      "  {{#t}} co {{/t}}  \nz",
      "{{#t}}{{/t}}\n\n{{#f}}{{/f}}\nc",
      "a{{! ghi chu }}b\n{{! dong }}\nc",
      "{{#chu}}[{{.}}]{{/chu}}",
      "{{#s}}[{{s}}]{{/s}}{{^s}}khong{{/s}}",
      "a\r\n{{#t}}\r\nb\r\n{{/t}}\r\nc\rd",
      "{{# t }}co{{/ t }}{{^ f }}khong{{/ f }}",
      "{{#l}}{{#t}}{{n}}{{/t}}{{/l}}",
      "dong cuoi\n{{#t}}{{/t}}",
      "dong cuoi\n  {{#t}}{{/t}}  ",
      "{{t}}{{f}}{{l}}{{o}}",
      "{{#chu}}({{^f}}[{{.}}]{{/f}}){{/chu}}",
      "{{#chu}}({{^rong}}[{{.}}]{{/rong}}){{/chu}}",
      "{{#chu}}({{^khong}}[{{.}}]{{/khong}}){{/chu}}",
      "{{#l}}{{^f}}{{n}}{{/f}}{{/l}}",
  };
  const DuLieuTrang d = duLieu();
  for (const char* m : mau) {
    // The expected output comes from kainjow at run time and is not written out here. A template
    // it rejects stops the test, since there would be nothing to compare with.
    mst::mustache k(m);
    ASSERT_TRUE(k.is_valid()) << m;
    EXPECT_EQ(ve(m, d), k.render(d)) << m;
  }
}

TEST(MauNhanh, EmptyTextReadsAsFalse) {
  DuLieuTrang d;
  d["rong"] = DuLieuTrang("");
  d["co"] = DuLieuTrang("x");
  DuLieuTrang hang;
  hang["rong"] = DuLieuTrang("");
  d["hang"] = std::move(hang);
  const struct {
    const char* mau;
    const char* ra;
  } ca[] = {
      {"{{#rong}}co{{/rong}}{{^rong}}khong{{/rong}}", "khong"},
      {"[{{rong}}]", "[]"},
      // The inner empty text hides nothing of an outer level: it is false.
      {"{{#hang}}{{^rong}}an{{/rong}}{{/hang}}", "an"},
      {"{{#co}}{{co}}{{/co}}", "x"},
  };
  for (const auto& c : ca) EXPECT_EQ(ve(c.mau, d), c.ra) << c.mau;
}

TEST(MauNhanh, RefusesWhatItCannotRender) {
  // In order: a section never closed, a close without an opening, a close with another name, two
  // sections that cross, a tag and a triple tag left unfinished, a change of delimiters, and a
  // partial.
  for (const char* mau : {"{{#a}}x", "x{{/a}}", "{{#a}}{{/b}}", "{{#a}}{{#b}}{{/a}}{{/b}}", "{{x",
                          "{{{x}}", "{{=<% %>=}}", "{{> phan}}"}) {
    EXPECT_TRUE(MauNhanh::doc(mau).loi) << mau;
  }
}

TEST(MauNhanh, AppendsToWhatTheBufferHolds) {
  KetQua<MauNhanh> m = MauNhanh::doc("{{#t}}\nb\n{{/t}}\n");
  ASSERT_FALSE(m.loi);
  DuLieuTrang d;
  d["t"] = DuLieuTrang(true);
  // The buffer already ends in a newline when rendering starts. The two tag lines must vanish with
  // their line ends, leaving "a\n" followed by "b\n".
  std::string ra = "a\n";
  m.giaTri.ve(d, ra);
  EXPECT_EQ(ra, "a\nb\n");
}

}  // namespace
