// The activity page over the fake history: newest first, a hundred a page,
// the filter kept in the page links, hostile queries, and its CSV download.
#include <gtest/gtest.h>

#include <regex>

#include "trang/trang_lich_su.h"

namespace {

using kiem_thu::LichSuTrang;

class NhatKyTrang : public LichSuTrang {
 protected:
  // n events, the i-th at a minute past the one before, every tenth failed.
  void ghi(int n) {
    // Numbers start at 1 and appear in the id and the result, so a row can be traced to its event.
    // Odd events belong to "Le" and even ones to "Chan", which means every failed event is a
    // "Chan" one.
    for (int i = 1; i <= n; ++i) {
      lich_su::SuKien sk;
      sk.thoiDiem = giay("2026-12-01T00:00:00+07:00") + i * 60;
      sk.taiKhoan = "admin";
      sk.diaChi = "127.0.0.1";
      sk.viec = "Khoa may khach";
      sk.tenMay = i % 2 ? "Le" : "Chan";
      sk.idMay = "id" + std::to_string(i);
      sk.ketQua = "so " + std::to_string(i);
      sk.loi = i % 10 == 0;
      lichSu.ghiSuKien(sk);
    }
  }
  // Returns the event numbers in page order. The pattern needs the result to close its row, so the
  // same words elsewhere on the page are not counted.
  static std::vector<std::string> dong(const std::string& html) {
    std::vector<std::string> ra;
    std::regex re("so (\\d+)</td></tr>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator();
         ++it) {
      ra.push_back((*it)[1]);
    }
    return ra;
  }
};

// With 250 events, page 2 starts at 150 and page 3 holds the last 50. Zero, negative and
// non-numeric pages give the first page. So does the twenty-digit number, which does not fit in 64
// bits, while 99 is a valid number and gives the last page.
TEST_F(NhatKyTrang, NewestFirstAHundredAPageAndMalformedPagesFallBack) {
  ghi(250);
  const struct {
    const char* url;
    const char* dau;
    size_t soDong;
  } bang[] = {
      {"/nhatky", "250", 100},
      {"/nhatky?trang=2", "150", 100},
      {"/nhatky?trang=3", "50", 50},
      {"/nhatky?trang=99", "50", 50},  // past the end: the last
      {"/nhatky?trang=0", "250", 100},
      {"/nhatky?trang=-1", "250", 100},
      {"/nhatky?trang=abc", "250", 100},
      {"/nhatky?trang=2x", "250", 100},
      {"/nhatky?trang=99999999999999999999", "250", 100},
  };
  for (const auto& c : bang) {
    web::TraLoi w = goi(web::xuLyNhatKy, c.url);
    ASSERT_EQ(w.trangThai, 200) << c.url;
    std::vector<std::string> d = dong(w.than);
    // Must stop the test on a mismatch, since the next line reads the first element.
    ASSERT_EQ(d.size(), c.soDong) << c.url;
    EXPECT_EQ(d[0], c.dau) << c.url;
  }
  std::string html = goi(web::xuLyNhatKy, "/nhatky?trang=2").than;
  EXPECT_TRUE(co(html, "Hiển thị 101–200 / 250 sự kiện"));
  EXPECT_TRUE(co(html, "<b class=\"nut nho\" aria-current=\"page\">2</b>"));
  EXPECT_TRUE(co(html, "href=\"/nhatky?trang=3\">3</a>"));
  // The link to the first page carries no page number.
  EXPECT_TRUE(co(html, "href=\"/nhatky\">1</a>"));
  // Each row: time, account, address, action with its client, result; a
  // failed one marked.
  EXPECT_TRUE(co(html,
                 "<tr class=\"that-bai\" data-su-kien=\"1\"><td style=\"white-space:nowrap\">"
                 "01/12/2026 02:30</td><td>admin</td><td class=\"mo\">127.0.0.1</td>"
                 "<td>Khoa may khach <a href=\"/lichsu?id=id150\">«Chan»</a></td><td><span "
                 "class=\"badge no\">Lỗi</span> so 150</td></tr>"));
}

TEST_F(NhatKyTrang, TheFilterKeepsItsTextInThePageLinksAndIsEscaped) {
  ghi(250);
  web::TraLoi w = goi(web::xuLyNhatKy, "/nhatky?q=Chan&trang=1");
  EXPECT_EQ(dong(w.than).size(), 100u);
  // Only the even events match, 125 of 250, so a second page is needed for the remaining 25.
  EXPECT_TRUE(co(w.than, "Hiển thị 1–100 / 125 sự kiện"));
  EXPECT_TRUE(co(w.than, "href=\"/nhatky?q=Chan&amp;trang=2\">2</a>"));
  EXPECT_TRUE(co(w.than, "value=\"Chan\""));
  EXPECT_TRUE(co(w.than, "href=\"/nhatky.csv?q=Chan\""));

  // A script element, a quote that would close the input's value attribute, bytes that are not
  // valid UTF-8 followed by a NUL, and a line break. None matches an event, so each must give a
  // normal page with the empty message.
  const char* hostile[] = {"/nhatky?q=%3Cscript%3Ealert(1)%3C%2Fscript%3E",
                           "/nhatky?q=%22%3E%3Cimg%20src%3Dx%3E", "/nhatky?q=%FF%FE%00",
                           "/nhatky?q=a%0Ab"};
  for (const char* url : hostile) {
    w = goi(web::xuLyNhatKy, url);
    EXPECT_EQ(w.trangThai, 200) << url;
    EXPECT_FALSE(co(w.than, "<script>alert")) << url;
    EXPECT_FALSE(co(w.than, "<img")) << url;
    EXPECT_TRUE(co(w.than, "Không có sự kiện nào khớp")) << url;
  }
  // A very long text is cut, not refused.
  w = goi(web::xuLyNhatKy, "/nhatky?q=" + std::string(5000, 'x'));
  // The closing quote straight after 200 characters proves the length of the cut.
  EXPECT_TRUE(co(w.than, "value=\"" + std::string(200, 'x') + "\""));
}

TEST_F(NhatKyTrang, TheEventsCsvHoldsEveryEventNeutralised) {
  ghi(1500);
  lich_su::SuKien sk;
  // Account, address and client id stay unset, which gives the empty columns in the row expected
  // below.
  sk.thoiDiem = giay("2026-12-16T10:00:00+07:00");
  sk.viec = "Them may khach";
  sk.tenMay = "@SUM(1+1)*cmd";
  sk.ketQua = "-2+3";
  lichSu.ghiSuKien(sk);
  web::TraLoi w = goi(web::xuLyNhatKyCsv, "/nhatky.csv");
  ASSERT_EQ(w.trangThai, 200);
  EXPECT_EQ(tieuDe(w, "Content-Disposition"), "attachment; filename=\"nhat-ky.csv\"");
  // The file must begin with the UTF-8 byte order mark, by which spreadsheet programs recognise
  // the encoding of the Vietnamese text.
  EXPECT_EQ(w.than.rfind("\xEF\xBB\xBF"
                         "Thời gian,Tài khoản,",
                         0),
            0u);
  // A field beginning with @ or - gets an apostrophe in front, so that a spreadsheet shows it as
  // text instead of evaluating it as a formula.
  EXPECT_TRUE(co(w.than, "\r\n2026-12-16 10:00:00,,,Them may khach,'@SUM(1+1)*cmd,,'-2+3,\r\n"));
  size_t n = 0;
  // Counts line ends, stepping over both characters of each pair: one for the header, 1500 for the
  // generated events and one for the event added by hand.
  for (size_t i = w.than.find("\r\n"); i != std::string::npos; i = w.than.find("\r\n", i + 2)) ++n;
  EXPECT_EQ(n, 1 + 1501u) << "the header and every event, past the slices it is read in";
}

}  // namespace
