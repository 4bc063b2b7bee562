// The history's pages over the fake history: the client page's charts,
// totals and sessions, the activity page's paging and filter, the CSV
// downloads, the dashboard's history cells, and hostile ids and queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "data/han_muc.h"
#include "trang/bieu_do_svg.h"
#include "trang/csv.h"
#include "trang/trang_web.h"

namespace {

using kiem_thu::TrangWeb;

constexpr int64_t kGiay = 1000000000;
constexpr int64_t kMiB = 1048576;

bool co(const std::string& s, const std::string& tim) { return s.find(tim) != std::string::npos; }
int64_t giay(const char* rfc) { return ThoiDiem::docRfc3339(rfc).giaTri.unixGiay(); }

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
  EXPECT_EQ(dong, "a,\"b,c\",\r\n");
}

class LichSuTrang : public TrangWeb {
 protected:
  void SetUp() override {
    TrangWeb::SetUp();
    if (boQua) return;
    mt.datLechGiay(7 * 3600);
    mt.datUnixNano(giay("2026-12-16T19:30:00+07:00") * kGiay);
  }
  web::TraLoi goi(void (*h)(web::UngDungWeb&, const web::YeuCau&, web::TraLoi&),
                  const std::string& url) {
    web::TraLoi w;
    h(ud, trongPhien(get(url)), w);
    return w;
  }
  // Bars of one MiB times its number, the hours or days before now.
  static std::vector<lich_su::CotLuuLuong> cot(int64_t dau, int64_t buoc,
                                               std::vector<int64_t> mib) {
    std::vector<lich_su::CotLuuLuong> ra;
    for (size_t i = 0; i < mib.size(); ++i) {
      ra.push_back({dau + static_cast<int64_t>(i) * buoc, {mib[i] * kMiB, 0}});
    }
    return ra;
  }
  static std::vector<int> caoCot(const std::string& html, const std::string& id) {
    size_t dau = html.find("id=\"" + id + "\"");
    size_t cuoi = html.find("</svg>", dau);
    std::string svg = html.substr(dau, cuoi - dau);
    std::regex re("<rect [^>]*height=\"(\\d+)\"");
    std::vector<int> ra;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator();
         ++it) {
      ra.push_back(std::stoi((*it)[1]));
    }
    return ra;
  }
};

TEST_F(LichSuTrang, EachBarHasItsTitleAndTheTextsAreEscaped) {
  web::TraLoi w;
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
  lichSu.gio[id] = cot(giay("2026-12-15T20:00:00+07:00"), 3600, {0, 2, 4});
  // Days: November's last and December's first count in different months.
  lichSu.ngay[id] = {{giay("2026-11-30T00:00:00+07:00"), {3 * kMiB, kMiB}},
                     {giay("2026-12-01T00:00:00+07:00"), {kMiB, kMiB / 2}},
                     {giay("2026-12-16T00:00:00+07:00"), {0, 0}}};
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
  EXPECT_EQ(caoCot(html, "bieu-do-ngay"), (std::vector<int>{120, 45, 0}));
  EXPECT_TRUE(co(html, "<title>15/12 21:00: 2,0 MiB (nhận 2,0 MiB, gửi 0 B)</title>"));
  EXPECT_TRUE(co(html, "<title>01/12/2026: 1,5 MiB (nhận 1,0 MiB, gửi 512,0 KiB)</title>"));
  // Month bounds at local midnight: November 30 is last month's.
  EXPECT_TRUE(co(html, "Tháng này (12/2026)</th><td id=\"thang-nay\">1,5 MiB"));
  EXPECT_TRUE(co(html, "Tháng trước (11/2026)</th><td id=\"thang-truoc\">4,0 MiB"));
  // Newest session first; the open one says so and runs until now.
  size_t mo = html.find("Đang kết nối");
  size_t dong = html.find("15/12/2026 09:05");
  ASSERT_NE(mo, std::string::npos);
  ASSERT_NE(dong, std::string::npos);
  EXPECT_LT(mo, dong);
  EXPECT_TRUE(co(html, "<td>1 giờ 30 phút</td>"));
  EXPECT_TRUE(co(html, "<td>1 giờ 5 phút</td>"));
  EXPECT_TRUE(co(html, "198.51.100.1:4000, 198.51.100.2:4000"));
  EXPECT_TRUE(co(html, "Nhận 1,0 MiB • Gửi 2,0 MiB"));
  EXPECT_TRUE(co(html, "href=\"/lichsu.csv?id=" + id + "\""));
  EXPECT_FALSE(co(html, "<script")) << "no outside script";
}

TEST_F(LichSuTrang, UnknownDeletedAndHostileIdsGetAPageNotACrash) {
  lichSu.cacMay["da-xoa"] = {"da-xoa", "Chi nhánh cũ", true};
  web::TraLoi w = goi(web::xuLyLichSu, "/lichsu?id=da-xoa");
  EXPECT_EQ(w.trangThai, 200);
  EXPECT_TRUE(co(w.than, "Lịch sử: Chi nhánh cũ <span class=\"badge no\">Đã xóa</span>"));
  EXPECT_FALSE(co(w.than, "Xem cấu hình")) << "no view page for a deleted client";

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
  web::UngDungWeb khongLichSu{mt, so, wg};
  ASSERT_FALSE(khongLichSu.napMau());
  std::string id = them("A");
  web::TraLoi w;
  web::xuLyLichSu(khongLichSu, trongPhien(get("/lichsu?id=" + id)), w);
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
  EXPECT_EQ(tieuDe(w, "Content-Disposition"),
            "attachment; filename=\"lich-su-=cmd-C-calc-A0-x.csv\"");
  EXPECT_EQ(w.than.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_TRUE(co(w.than, "Máy khách,\"'=cmd|' /C calc'!A0, \"\"x\"\"\",id," + id + "\r\n"));
  EXPECT_TRUE(
      co(w.than, "2026-12-15 08:00:00,2026-12-15 09:00:00,3600,198.51.100.1:4000,512,1024\r\n"));
  EXPECT_TRUE(co(w.than, "2026-12-15,512,1024\r\n"));
  EXPECT_FALSE(co(w.than, "2026-12-14,")) << "a day without traffic";
}

class NhatKyTrang : public LichSuTrang {
 protected:
  // n events, the i-th at a minute past the one before, every tenth failed.
  void ghi(int n) {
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
    ASSERT_EQ(d.size(), c.soDong) << c.url;
    EXPECT_EQ(d[0], c.dau) << c.url;
  }
  std::string html = goi(web::xuLyNhatKy, "/nhatky?trang=2").than;
  EXPECT_TRUE(co(html, "Hiển thị 101–200 / 250 sự kiện"));
  EXPECT_TRUE(co(html, "<b class=\"nut nho\" aria-current=\"page\">2</b>"));
  EXPECT_TRUE(co(html, "href=\"/nhatky?trang=3\">3</a>"));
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
  EXPECT_TRUE(co(w.than, "Hiển thị 1–100 / 125 sự kiện"));
  EXPECT_TRUE(co(w.than, "href=\"/nhatky?q=Chan&amp;trang=2\">2</a>"));
  EXPECT_TRUE(co(w.than, "value=\"Chan\""));
  EXPECT_TRUE(co(w.than, "href=\"/nhatky.csv?q=Chan\""));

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
  EXPECT_TRUE(co(w.than, "value=\"" + std::string(200, 'x') + "\""));
}

TEST_F(NhatKyTrang, TheEventsCsvHoldsEveryEventNeutralised) {
  ghi(1500);
  lich_su::SuKien sk;
  sk.thoiDiem = giay("2026-12-16T10:00:00+07:00");
  sk.viec = "Them may khach";
  sk.tenMay = "@SUM(1+1)*cmd";
  sk.ketQua = "-2+3";
  lichSu.ghiSuKien(sk);
  web::TraLoi w = goi(web::xuLyNhatKyCsv, "/nhatky.csv");
  ASSERT_EQ(w.trangThai, 200);
  EXPECT_EQ(tieuDe(w, "Content-Disposition"), "attachment; filename=\"nhat-ky.csv\"");
  EXPECT_EQ(w.than.rfind("\xEF\xBB\xBF"
                         "Thời gian,Tài khoản,",
                         0),
            0u);
  EXPECT_TRUE(co(w.than, "\r\n2026-12-16 10:00:00,,,Them may khach,'@SUM(1+1)*cmd,,'-2+3,\r\n"));
  size_t n = 0;
  for (size_t i = w.than.find("\r\n"); i != std::string::npos; i = w.than.find("\r\n", i + 2)) ++n;
  EXPECT_EQ(n, 1 + 1501u) << "the header and every event, past the slices it is read in";
}

TEST_F(LichSuTrang, TheDashboardShowsLastSeenThisMonthAndTheQuotaBadge) {
  std::string a = them("A"), b = them("B"), c = them("C");
  {
    MayKhach* m = timMayKhach(cfg, c);
    m->Bat = false;
    m->HanMucGb = 1;
    m->KhoaHanMuc = "2026-12";
  }
  lichSu.thay = {{a, giay("2026-12-13T19:30:00+07:00")}, {b, giay("2026-12-16T19:29:30+07:00")}};
  lichSu.tongThang = {{a, {kMiB, kMiB / 2}}};
  lichSu.loiCanhBao = "Lịch sử bị hỏng, đã bắt đầu lại";
  TrangThaiWG tt;
  tt.dangChay = true;
  // B is online now; A has no handshake since the tunnel restarted.
  tt.peers[timMayKhach(cfg, b)->KhoaCong] = {giay("2026-12-16T19:29:30+07:00"), 10, 20, ""};
  web::TraLoi w;
  web::veBang(ud, trongPhien(get("/")), tt, w);
  const std::string& html = w.than;
  EXPECT_TRUE(
      co(html,
         "<div class=\"canhbao\" role=\"status\" id=\"canh-bao-lich-su\">⚠️ Lịch sử "
         "bị hỏng, đã bắt đầu lại</div>"));
  EXPECT_TRUE(co(html, "<a href=\"/nhatky\">📋 Nhật ký</a>"));
  std::string hangA = html.substr(html.find("id=\"may-" + a + "\""));
  hangA = hangA.substr(0, hangA.find("</tr>"));
  EXPECT_TRUE(co(hangA, "<div>Lần cuối thấy 3 ngay truoc</div>"));
  EXPECT_TRUE(co(hangA, "<div>Tháng này 1,5 MiB</div>"));
  EXPECT_TRUE(co(hangA, "href=\"/lichsu?id=" + a + "\">Lịch sử</a>"));
  std::string hangB = html.substr(html.find("id=\"may-" + b + "\""));
  hangB = hangB.substr(0, hangB.find("</tr>"));
  EXPECT_FALSE(co(hangB, "Lần cuối thấy")) << "online";
  EXPECT_FALSE(co(hangB, "Tháng này")) << "no traffic this month";
  std::string hangC = html.substr(html.find("id=\"may-" + c + "\""));
  hangC = hangC.substr(0, hangC.find("</tr>"));
  EXPECT_TRUE(co(hangC, "<span class=\"badge het-dl\">Hết dung lượng</span>"));
  EXPECT_FALSE(co(hangC, "Đã khóa"));

  // The 15-second refresh carries the same cells (no tunnel here: A is not
  // online and has no handshake).
  web::TraLoi j;
  web::xuLyTrangThaiJson(ud, trongPhien(get("/trangthai.json")), j);
  EXPECT_TRUE(co(j.than, "\"id\":\"" + a + "\"")) << j.than;
  EXPECT_TRUE(co(j.than, "\"lan_cuoi_thay\":\"3 ngay truoc\",\"thang_nay\":\"1,5 MiB\"}"))
      << j.than;
}

TEST_F(LichSuTrang, UnlockingOverTheQuotaIsRefusedWithTheReasonUntilTheQuotaRises) {
  std::string a = them("Cong ty A");
  ASSERT_FALSE(datHanMuc(so, a, 1.0).loi);
  { timMayKhach(cfg, a)->Bat = false; }
  lichSu.tongThang = {{a, {1073741824, 0}}};
  web::TraLoi w;
  web::xuLyBatTat(ud, trongPhien(post("/bat", {{"id", a}})), w, true);
  EXPECT_EQ(thongBaoCua(w),
            "Loi: may khach da dung het han muc thang nay (1 GiB), hay nang hoac bo han muc "
            "truoc khi mo khoa");
  EXPECT_FALSE(timMayKhach(cfg, a)->Bat);
  // The month asked about is the local one.
  EXPECT_EQ(lichSu.tuDauThang.load(), giay("2026-12-01T00:00:00+07:00"));

  // Raising it on the view page; a bad figure first, named in the notice.
  web::TraLoi h;
  web::xuLyHanMuc(ud, trongPhien(post("/hanmuc", {{"id", a}, {"han_muc_gb", "-3"}})), h);
  EXPECT_EQ(thongBaoCua(h), "Loi: han muc thang (GiB) phai la mot so duong, vi du 50 hoac 0.5");
  web::xuLyHanMuc(ud, trongPhien(post("/hanmuc", {{"id", a}, {"han_muc_gb", "1,5"}})), h);
  EXPECT_EQ(timMayKhach(cfg, a)->HanMucGb, 1.5);
  web::xuLyBatTat(ud, trongPhien(post("/bat", {{"id", a}})), w, true);
  EXPECT_TRUE(timMayKhach(cfg, a)->Bat);
  // Cleared with the button.
  web::xuLyHanMuc(ud, trongPhien(post("/hanmuc", {{"id", a}, {"bo", "1"}})), h);
  EXPECT_FALSE(timMayKhach(cfg, a)->HanMucGb.has_value());
  // The add form takes a quota too, and refuses a bad one.
  web::TraLoi t;
  web::xuLyThem(ud, trongPhien(post("/them", {{"ten", "B"}, {"han_muc_gb", "0.5"}})), t);
  EXPECT_EQ(cfg.Peers.back().HanMucGb, 0.5);
  web::TraLoi t2;
  web::xuLyThem(ud, trongPhien(post("/them", {{"ten", "C"}, {"han_muc_gb", "0"}})), t2);
  EXPECT_EQ(thongBaoCua(t2), "Loi: han muc thang (GiB) phai la mot so duong, vi du 50 hoac 0.5");
}

}  // namespace

namespace {

TEST_F(LichSuTrang, EveryNewRouteNeedsALogin) {
  std::string id = them("A");
  lichSu.ghiSuKien({1, "127.0.0.1", "admin", "Them may khach", "A", id, "", false});
  const std::vector<std::string> urls = {"/lichsu?id=" + id, "/lichsu.csv?id=" + id, "/nhatky",
                                         "/nhatky.csv", "/hanmuc"};
  for (const std::string& url : urls) {
    web::TraLoi w;
    ud.phucVu(url == "/hanmuc" ? post(url, {{"id", id}, {"han_muc_gb", "5"}}) : get(url), w);
    EXPECT_EQ(w.trangThai, 303) << url;
    EXPECT_EQ(tieuDe(w, "Location"), "/login") << url;
    EXPECT_FALSE(co(w.than, "Them may khach")) << url;
  }
  EXPECT_FALSE(timMayKhach(cfg, id)->HanMucGb.has_value());
}

TEST_F(LichSuTrang, TheViewPageShowsTheQuotaAndThisMonthsUse) {
  std::string id = them("A");
  ASSERT_FALSE(datHanMuc(so, id, 0.5).loi);
  lichSu.tongThang = {{id, {3 * kMiB, kMiB}}};
  web::TraLoi w;
  web::xuLyXem(ud, trongPhien(get("/xem?id=" + id)), w);
  EXPECT_TRUE(co(w.than, "Hạn mức 0,5 GiB mỗi tháng (nhận + gửi). Tháng này đã dùng 4,0 MiB."));
  EXPECT_TRUE(co(w.than, "name=\"han_muc_gb\" value=\"0,5\""));
  EXPECT_TRUE(co(w.than, ">Xóa hạn mức</button>"));
  EXPECT_TRUE(co(w.than, "href=\"/lichsu?id=" + id + "\""));
}

}  // namespace
