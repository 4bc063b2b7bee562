// The history's client page over the fake history: its charts, totals and
// sessions, its CSV download, hostile and unknown ids, the new routes'
// login, and the view page's quota.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "data/han_muc.h"
#include "trang/bieu_do_svg.h"
#include "trang/csv.h"
#include "trang/trang_lich_su.h"

namespace {

using kiem_thu::LichSuTrang;
// Tests the bar heights and CSV cells on their own with tables, then the pages that use them: a
// client's history page, its CSV download, the login its routes need, and the quota on the view
// page. The page tests fill the fake history lichSu by client id, call a handler with a request in
// a session, and search the HTML or CSV in w.than. Expected months and durations rest on the
// fixture's clock, which stands at 19:30 on 16 December 2026, +07:00. Moving that clock changes
// the expected texts.
constexpr int64_t kMiB = LichSuTrang::kMiB;

// The full height is 120, so 3 of 240 gives 1.5 and rounds to 2. A positive value never falls
// below 1, so 1 in a million still shows, while zero and negative values give no bar. A largest
// value of 0 must give 0 without a division. The INT64_MAX rows fail if the value is simply
// multiplied by the height in 64 bits.
TEST(BieuDoSvg, BarHeightsAreInProportionToTheLargest) {
  const struct {
    int64_t giaTri, lonNhat;
    int cao;
  } bang[] = {
      {0, 100, 0},
      {100, 100, web::kCaoVe},
      {50, 100, 60},
      {1, 1000000, 1},  // never lost
      {-5, 100, 0},
      {7, 0, 0},
      {1, 240, 1},
      {3, 240, 2},  // rounded half up
      {INT64_MAX, INT64_MAX, web::kCaoVe},
      {INT64_MAX / 2, INT64_MAX, 60},
  };
  for (const auto& c : bang) {
    EXPECT_EQ(web::chieuCaoCot(c.giaTri, c.lonNhat), c.cao) << c.giaTri << "/" << c.lonNhat;
  }
}

TEST(Csv, CellsAreQuotedAndFormulasNeutralised) {
  // A cell starting with =, +, -, @ or a tab gets an apostrophe in front, so that a spreadsheet
  // reads it as text. Quoting comes after that, which is why the HYPERLINK row has the apostrophe
  // inside the quotes. A leading space is quoted too, and "=" inside a cell is left alone.
  const struct {
    const char* vao;
    const char* ra;
  } bang[] = {
      {"", ""},
      {"Công ty A", "Công ty A"},
      {"a,b", "\"a,b\""},
      {"noi \"x\"", "\"noi \"\"x\"\"\""},
      {"hai\ndong", "\"hai\ndong\""},
      {"=1+2", "'=1+2"},
      {"+84 90", "'+84 90"},
      {"-5", "'-5"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"\t=1", "'\t=1"},
      {" dau cach", "\" dau cach\""},
      {"a=b", "a=b"},
  };
  for (const auto& c : bang) EXPECT_EQ(web::oCsv(c.vao), c.ra) << c.vao;
  std::string dong;
  web::themDongCsv(dong, {"a", "b,c", ""});
  // The empty last cell still leaves its comma, so the column count holds, and the row ends in
  // CRLF.
  EXPECT_EQ(dong, "a,\"b,c\",\r\n");
}

TEST_F(LichSuTrang, EachBarHasItsTitleAndTheTextsAreEscaped) {
  web::TraLoi w;
  // Renders the chart template by itself. Each bar is given as value, label under the axis and
  // hover title.
  ud.hienTrang(w, "bieu-do.html",
               web::duLieuBieuDo({{10, "00h", "a <b>"}, {0, "", "trong"}, {5, "", "nua"}},
                                 "Tiêu đề & \"x\""));
  const std::string& svg = w.than;
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_TRUE(co(svg, "role=\"img\""));
  EXPECT_TRUE(co(svg, "<title>Tiêu đề &amp; &quot;x&quot;</title>"));
  EXPECT_TRUE(co(svg, "<title>a &lt;b&gt;</title>"));
  EXPECT_TRUE(co(svg, ">00h</text>"));
  EXPECT_FALSE(co(svg, "<b>"));
  // Captures x, y and height of each bar. The fixed width of 14 is part of the pattern, so another
  // width would find no bars at all.
  std::regex re("<rect x=\"(\\d+)\" y=\"(\\d+)\" width=\"14\" height=\"(\\d+)\"");
  std::vector<std::string> cot;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator();
       ++it) {
    cot.push_back((*it)[1].str() + "," + (*it)[2].str() + "," + (*it)[3].str());
  }
  // Side by side on one baseline, as tall as their share of the largest.
  EXPECT_EQ(cot, (std::vector<std::string>{"2,4,120", "20,124,0", "38,64,60"}));
}

TEST_F(LichSuTrang, TheClientPageDrawsItsChartsTotalsAndSessions) {
  std::string id = them("Kế toán <HN>");
  // Three hours from 20:00 with 0, 2 and 4 MiB received, so the 21:00 bar is half the height of
  // the last.
  lichSu.gio[id] = cot(giay("2026-12-15T20:00:00+07:00"), 3600, {0, 2, 4});
  // Days: November's last and December's first count in different months.
  lichSu.ngay[id] = {{giay("2026-11-30T00:00:00+07:00"), {3 * kMiB, kMiB}},
                     {giay("2026-12-01T00:00:00+07:00"), {kMiB, kMiB / 2}},
                     {giay("2026-12-16T00:00:00+07:00"), {0, 0}}};
  // Given newest first. The open session's last sighting is 19:29, a minute before the clock's
  // now.
  lichSu.phien[id] = {
      {giay("2026-12-16T18:00:00+07:00"),
       giay("2026-12-16T19:29:00+07:00"),
       true,
       {"203.0.113.5:51820"},
       {kMiB, 2 * kMiB}},
      {giay("2026-12-15T08:00:00+07:00"),
       giay("2026-12-15T09:05:00+07:00"),
       false,
       {"198.51.100.1:4000", "198.51.100.2:4000"},
       {512, 1024}},
  };
  web::TraLoi w = goi(web::xuLyLichSu, "/lichsu?id=" + id);
  ASSERT_EQ(w.trangThai, 200);
  const std::string& html = w.than;
  EXPECT_TRUE(co(html, "Lịch sử: Kế toán &lt;HN&gt;"));
  EXPECT_EQ(caoCot(html, "bieu-do-gio"), (std::vector<int>{0, 60, 120}));
  // The days add up to 4, 1.5 and 0 MiB received plus sent, and 1.5 / 4 of 120 is 45.
  EXPECT_EQ(caoCot(html, "bieu-do-ngay"), (std::vector<int>{120, 45, 0}));
  EXPECT_TRUE(co(html, "<title>15/12 21:00: 2,0 MiB (nhận 2,0 MiB, gửi 0 B)</title>"));
  EXPECT_TRUE(co(html, "<title>01/12/2026: 1,5 MiB (nhận 1,0 MiB, gửi 512,0 KiB)</title>"));
  // Month bounds at local midnight: November 30 is last month's.
  EXPECT_TRUE(co(html, "Tháng này (12/2026)</th><td id=\"thang-nay\">1,5 MiB"));
  EXPECT_TRUE(co(html, "Tháng trước (11/2026)</th><td id=\"thang-truoc\">4,0 MiB"));
  // Newest session first; the open one says so and runs until now.
  size_t mo = html.find("Đang kết nối");
  size_t dong = html.find("15/12/2026 09:05");
  // Both texts must be found before their order means anything: npos is the largest size_t and
  // would distort the comparison.
  ASSERT_NE(mo, std::string::npos);
  ASSERT_NE(dong, std::string::npos);
  EXPECT_LT(mo, dong);
  // From 18:00 to now, 19:30. Counting to the last sighting would give 1 hour 29 minutes.
  EXPECT_TRUE(co(html, "<td>1 giờ 30 phút</td>"));
  EXPECT_TRUE(co(html, "<td>1 giờ 5 phút</td>"));
  EXPECT_TRUE(co(html, "198.51.100.1:4000, 198.51.100.2:4000"));
  EXPECT_TRUE(co(html, "Nhận 1,0 MiB • Gửi 2,0 MiB"));
  EXPECT_TRUE(co(html, "href=\"/lichsu.csv?id=" + id + "\""));
  EXPECT_FALSE(co(html, "<script")) << "no outside script";
}

TEST_F(LichSuTrang, UnknownDeletedAndHostileIdsGetAPageNotACrash) {
  // This client exists only in the history, not among the peers, so its page opens with a badge
  // but without a link to its configuration.
  lichSu.cacMay["da-xoa"] = {"da-xoa", "Chi nhánh cũ", true};
  web::TraLoi w = goi(web::xuLyLichSu, "/lichsu?id=da-xoa");
  EXPECT_EQ(w.trangThai, 200);
  EXPECT_TRUE(co(w.than, "Lịch sử: Chi nhánh cũ <span class=\"badge no\">Đã xóa</span>"));
  EXPECT_FALSE(co(w.than, "Xem cấu hình")) << "no view page for a deleted client";

  // Covers an unknown id, no id, markup, a zero byte followed by a byte that is not valid UTF-8,
  // and two ids. Each must end in the same 404 page, and the CSV handler must answer 404 to the
  // same queries.
  for (const char* url : {"/lichsu?id=khong-co", "/lichsu", "/lichsu?id=%3Cscript%3E",
                          "/lichsu?id=%00%FF", "/lichsu?id=a&id=b"}) {
    w = goi(web::xuLyLichSu, url);
    EXPECT_EQ(w.trangThai, 404) << url;
    EXPECT_TRUE(co(w.than, "Không tìm thấy máy khách này")) << url;
    EXPECT_FALSE(co(w.than, "<script>")) << url;
    EXPECT_EQ(goi(web::xuLyLichSuCsv, url).trangThai, 404) << url;
  }
  // The history cannot be read: said on the page.
  lichSu.loiDoc = Loi("database is locked");
  std::string id = them("A");
  w = goi(web::xuLyLichSu, "/lichsu?id=" + id);
  EXPECT_TRUE(co(w.than, "Không đọc được lịch sử: database is locked"));
  EXPECT_EQ(goi(web::xuLyLichSuCsv, "/lichsu.csv?id=" + id).trangThai, 500);
}

TEST_F(LichSuTrang, WithoutAHistoryThePagesSaySoAndTheDashboardIsAsBefore) {
  // A second application over the same records, built without a history. It has its own templates,
  // so napMau must succeed before it renders anything.
  web::UngDungWeb khongLichSu{mt, so, wg};
  ASSERT_FALSE(khongLichSu.napMau());
  std::string id = them("A");
  web::TraLoi w;
  web::xuLyLichSu(khongLichSu, trongPhien(get("/lichsu?id=" + id)), w);
  // The client exists, so the missing history is explained on a normal page and is not a 404.
  EXPECT_EQ(w.trangThai, 200);
  EXPECT_TRUE(co(w.than, "Lịch sử chưa có"));
  web::TraLoi nk;
  web::xuLyNhatKy(khongLichSu, trongPhien(get("/nhatky")), nk);
  EXPECT_TRUE(co(nk.than, "Lịch sử chưa có"));
  web::TraLoi bang;
  web::veBang(khongLichSu, trongPhien(get("/")), TrangThaiWG{}, bang);
  EXPECT_FALSE(co(bang.than, "Tháng này"));
  EXPECT_FALSE(co(bang.than, "Lần cuối thấy"));
  EXPECT_TRUE(co(bang.than, "href=\"/lichsu?id=" + id + "\""));
}

TEST_F(LichSuTrang, TheClientCsvHasTheMarkQuotingAndNeutralisedNames) {
  // One name that needs each treatment: it starts like a formula and holds a comma and double
  // quotes.
  std::string id = them("=cmd|' /C calc'!A0, \"x\"");
  lichSu.phien[id] = {{giay("2026-12-15T08:00:00+07:00"),
                       giay("2026-12-15T09:00:00+07:00"),
                       false,
                       {"198.51.100.1:4000"},
                       {512, 1024}}};
  lichSu.ngay[id] = {{giay("2026-12-14T00:00:00+07:00"), {0, 0}},
                     {giay("2026-12-15T00:00:00+07:00"), {512, 1024}}};
  web::TraLoi w = goi(web::xuLyLichSuCsv, "/lichsu.csv?id=" + id);
  ASSERT_EQ(w.trangThai, 200);
  EXPECT_EQ(tieuDe(w, "Content-Type"), "text/csv; charset=utf-8");
  // The file name follows its own rule: runs of spaces and punctuation become one hyphen and the
  // outer ones vanish, while "=" is kept, with no apostrophe added.
  EXPECT_EQ(tieuDe(w, "Content-Disposition"),
            "attachment; filename=\"lich-su-=cmd-C-calc-A0-x.csv\"");
  // The UTF-8 byte order mark must come first, since spreadsheet programs use it to recognise the
  // encoding of the accented text.
  EXPECT_EQ(w.than.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_TRUE(co(w.than, "Máy khách,\"'=cmd|' /C calc'!A0, \"\"x\"\"\",id," + id + "\r\n"));
  // Columns are start, end, length in seconds, addresses, received and sent. 08:00 to 09:00 local
  // time gives 3600.
  EXPECT_TRUE(
      co(w.than, "2026-12-15 08:00:00,2026-12-15 09:00:00,3600,198.51.100.1:4000,512,1024\r\n"));
  EXPECT_TRUE(co(w.than, "2026-12-15,512,1024\r\n"));
  EXPECT_FALSE(co(w.than, "2026-12-14,")) << "a day without traffic";
}

TEST_F(LichSuTrang, EveryNewRouteNeedsALogin) {
  std::string id = them("A");
  // Puts a known text in the event log, so a journal page sent without a login would show it in
  // the body.
  lichSu.ghiSuKien({1, "127.0.0.1", "admin", "Them may khach", "A", id, "", false});
  const std::vector<std::string> urls = {"/lichsu?id=" + id, "/lichsu.csv?id=" + id, "/nhatky",
                                         "/nhatky.csv", "/hanmuc"};
  for (const std::string& url : urls) {
    web::TraLoi w;
    // Goes through phucVu with a request that has no session, because calling a handler directly
    // would not exercise the redirect to the login page.
    ud.phucVu(url == "/hanmuc" ? post(url, {{"id", id}, {"han_muc_gb", "5"}}) : get(url), w);
    EXPECT_EQ(w.trangThai, 303) << url;
    EXPECT_EQ(tieuDe(w, "Location"), "/login") << url;
    EXPECT_FALSE(co(w.than, "Them may khach")) << url;
  }
  // The redirect alone is not enough: the posted quota of 5 must not have been stored either.
  EXPECT_FALSE(timMayKhach(cfg, id)->HanMucGb.has_value());
}

TEST_F(LichSuTrang, TheViewPageShowsTheQuotaAndThisMonthsUse) {
  std::string id = them("A");
  ASSERT_FALSE(datHanMuc(so, id, 0.5).loi);
  // 3 MiB received and 1 MiB sent count together, hence the 4,0 MiB used. The quota of 0.5 is
  // shown with a decimal comma, in the sentence and in the form's value alike.
  lichSu.tongThang = {{id, {3 * kMiB, kMiB}}};
  web::TraLoi w;
  web::xuLyXem(ud, trongPhien(get("/xem?id=" + id)), w);
  EXPECT_TRUE(co(w.than, "Hạn mức 0,5 GiB mỗi tháng (nhận + gửi). Tháng này đã dùng 4,0 MiB."));
  EXPECT_TRUE(co(w.than, "name=\"han_muc_gb\" value=\"0,5\""));
  EXPECT_TRUE(co(w.than, ">Xóa hạn mức</button>"));
  EXPECT_TRUE(co(w.than, "href=\"/lichsu?id=" + id + "\""));
}

}  // namespace
