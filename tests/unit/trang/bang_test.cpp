// The dashboard: relative times, rows from the status dump, warnings, notice,
// installer list, and one status command per load.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <mutex>
#include <regex>

#include "data/het_han.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "trang/thong_bao.h"
#include "trang/trang_web.h"

namespace {

using kiem_thu::TrangWeb;

// One second in nanoseconds: it scales the table's second counts up and divides the platform clock
// down to the Unix seconds a status dump carries.
constexpr int64_t kGiay = 1000000000;

// A match anywhere in the given text passes, so a check about one client has to run on that
// client's row, not on the whole page.
bool co(const std::string& html, const std::string& s) { return html.find(s) != std::string::npos; }

TEST(DocKhoangCach, PicksTheUnitByExactNanosecondBounds) {
  struct Ca {
    int64_t d;
    const char* ra;
  };
  // Whole units are cut, never rounded up: 179 s is 179 / 60 = 2 minutes, and one nanosecond short
  // of 60 s is still 59 seconds. The largest int64 is 106751.99 days and shows 106751. A negative
  // value lies below the first bound, so it stays in seconds however large it is.
  const Ca cac[] = {
      {0, "0 giay truoc"},
      {59 * kGiay + 999999999, "59 giay truoc"},
      {60 * kGiay - 1, "59 giay truoc"},
      {60 * kGiay, "1 phut truoc"},
      {179 * kGiay, "2 phut truoc"},
      {180 * kGiay, "3 phut truoc"},
      {3599 * kGiay, "59 phut truoc"},
      {3600 * kGiay, "1 gio truoc"},
      {86399 * kGiay, "23 gio truoc"},
      {86400 * kGiay - 1, "23 gio truoc"},
      {86400 * kGiay, "1 ngay truoc"},
      {(47 * 3600 + 59 * 60) * kGiay, "1 ngay truoc"},
      {48 * 3600 * kGiay, "2 ngay truoc"},
      // Negative intervals (a handshake "in the future") truncate toward zero.
      {-kGiay / 4, "0 giay truoc"},
      {-kGiay - 1, "-1 giay truoc"},
      {-3600 * kGiay, "-3600 giay truoc"},
      {std::numeric_limits<int64_t>::max(), "106751 ngay truoc"},
      {std::numeric_limits<int64_t>::min(), "-9223372036 giay truoc"},
  };
  for (const Ca& ca : cac) EXPECT_EQ(web::docKhoangCach(ca.d), ca.ra) << ca.d;
}

// Adds to the web fixture what these tests share: loading the page as a given session, cutting it
// into client rows, and building the status lines that are fed to the scripted command.
class Bang : public TrangWeb {
 protected:
  // The dashboard for a logged-in browser.
  std::string taiBang(const std::string& url = "/", const std::string& phien = "phien-thu") {
    web::TraLoi w;
    // The handler is called directly with a request that already carries the session, so the login
    // redirect plays no part here.
    web::xuLyBang(ud, trongPhien(get(url), phien), w);
    // EXPECT rather than ASSERT: this function returns a value, which gtest's fatal checks do not
    // allow, so the body is handed back even after a wrong status.
    EXPECT_EQ(w.trangThai, 200);
    return w.than;
  }

  // The list card's rows, one string each.
  static std::vector<std::string> hang(const std::string& html) {
    std::vector<std::string> ra;
    // Starting at the list's heading keeps earlier markup out. If the heading is missing, dau is
    // npos, the next find fails as well and the result is empty.
    size_t dau = html.find("Danh sách máy khách");
    while ((dau = html.find("<tr id=\"may-", dau)) != std::string::npos) {
      // For a row that is never closed cuoi is npos: substr then takes the rest of the page and
      // the following find ends the loop.
      size_t cuoi = html.find("</tr>", dau);
      ra.push_back(html.substr(dau, cuoi - dau));
      dau = cuoi;
    }
    return ra;
  }

  // One peer line of "wg show dump": key, preshared key, endpoint, allowed addresses, last
  // handshake in Unix seconds, bytes received, bytes sent, keepalive. The address is the same on
  // each line, so the key alone ties a line to its client.
  static std::string dongDump(const std::string& khoa, int64_t batTay) {
    return khoa + "\t(none)\t(none)\t10.0.0.9/32\t" + std::to_string(batTay) + "\t10\t20\toff\n";
  }

  // The lookup result is used unchecked, so id must belong to a client that is in cfg.
  std::string khoaCong(const std::string& id) { return timMayKhach(cfg, id)->KhoaCong; }
};

TEST_F(Bang, OnlyTheRootPathIsTheDashboard) {
  // The path has to be exactly "/": a doubled slash or a trailing blank already makes it another
  // page.
  for (const char* duongDan : {"/xyz", "/index.html", "//", "/ "}) {
    web::TraLoi w;
    web::xuLyBang(ud, get(duongDan), w);
    EXPECT_EQ(w.trangThai, 404) << duongDan;
    EXPECT_EQ(w.than, "404 page not found\n");
    EXPECT_EQ(tieuDe(w, "X-Content-Type-Options"), "nosniff");
  }
  // The notice's query string is not part of the path, so this URL still reaches the dashboard.
  EXPECT_TRUE(co(taiBang(web::duongDanThongBao(trongPhien(get("/")), "x")),
                 "<div class=\"toast\" role=\"status\">x</div>"));
}

TEST_F(Bang, EmptyServerShowsCountZeroTheHintAndBothWarnings) {
  std::string html = taiBang();
  EXPECT_TRUE(co(html, "Danh sách máy khách (0)"));
  EXPECT_TRUE(hang(html).empty());
  EXPECT_TRUE(co(html, "<th>Tên</th><th>Địa chỉ VPN</th><th>Trạng thái</th><th>Kết nối cuối</th>"));
  // Nothing was installed with cai in this test, so the tunnel badge and the missing-program
  // warning both appear.
  EXPECT_TRUE(co(html, "<span class=\"badge no\">VPN chưa chạy</span>"));
  EXPECT_FALSE(co(html, "VPN đang chạy"));
  const std::string chuaCai =
      "⚠️ Chưa thấy WireGuard cài trên máy chủ (C:\\Program Files\\WireGuard). "
      "Cài WireGuard rồi bấm \"Áp dụng\".";
  const std::string chuaDiemCuoi =
      "⚠️ Chưa đặt \"Điểm cuối\" (tên miền/IP máy chủ) trong Thiết lập — "
      "file cấu hình phát cho khách sẽ thiếu địa chỉ.";
  EXPECT_TRUE(co(html, "<div class=\"canhbao\">" + chuaCai + "</div>"));
  EXPECT_TRUE(co(html, "<div class=\"canhbao\">" + chuaDiemCuoi + "</div>"));
  EXPECT_TRUE(co(html, "vào thư mục <b>C:\\ProgramData\\RED-EDO\\bo-cai</b> → sẽ hiện link tải"));
  // With no installer files, the hint naming the folder stands in place of the file table.
  EXPECT_FALSE(co(html, "File cài sẵn trên máy chủ"));
  EXPECT_FALSE(co(html, "class=\"toast\""));
  // The empty list says what to do, inside the table.
  EXPECT_TRUE(co(html,
                 "<tr><td colspan=\"6\" class=\"trong\">Chưa có máy khách nào. Nhập tên ở "
                 "trên rồi bấm + Thêm.</td></tr>\n</table>"));
  // Keyboard users may skip to the list first.
  EXPECT_LT(html.find("<a class=\"bo-qua\" href=\"#danh-sach\">Bỏ qua tới danh sách</a>"),
            html.find("class=\"top\""));
  EXPECT_TRUE(co(html, "id=\"danh-sach\""));
  EXPECT_TRUE(co(html, "<script src=\"/js/bang.js\"></script>"));
}

TEST_F(Bang, AnExpiredClientOffersItsExpiryFormInsteadOfAnUnlockThatIsRefused) {
  std::string hetHan = them("Het han");
  std::string tuTay = them("Khoa tay");
  {
    // A date in 2020 has passed on any sensible clock. Both clients are locked, so the expiry date
    // is the one thing that can make their rows differ.
    timMayKhach(cfg, hetHan)->HetHan = ThoiDiem::docRfc3339("2020-01-01T00:00:00Z").giaTri;
    timMayKhach(cfg, hetHan)->Bat = false;
    timMayKhach(cfg, tuTay)->Bat = false;
  }
  // Rows come in name order, so "Het han" is h[0] and "Khoa tay" is h[1].
  std::vector<std::string> h = hang(taiBang());
  ASSERT_EQ(h.size(), 2u);
  EXPECT_TRUE(
      co(h[0], "<a class=\"nut nho\" href=\"/xem?id=" + hetHan + "#han-dung\">Gia hạn</a>"));
  EXPECT_FALSE(co(h[0], "action=\"/bat\""));
  EXPECT_TRUE(co(h[1], "action=\"/bat\""));
  EXPECT_FALSE(co(h[1], "Gia hạn"));
  // The expiry field asks for minutes.
  EXPECT_TRUE(co(taiBang(), "type=\"datetime-local\" id=\"het_han\" name=\"het_han\">"));
}

TEST_F(Bang, TheLiveStatusIsTheListCellsFromOneSharedStatusCommand) {
  std::string a = them("A");
  std::string b = them("B");
  std::string c = them("C");
  // datBat returns an error that tests true on failure, so ASSERT_FALSE goes on only when the lock
  // went through.
  ASSERT_FALSE(datBat(so, c, false));
  cai(kWg);
  int64_t bayGio = platform::unixNanoBayGio() / kGiay;
  // The first line describes the interface, the next one peer A. Its handshake is 130 s old: 130 /
  // 60 gives "2 phut truoc", and nearly 50 s may pass before the text would change. 1536 bytes are
  // 1,5 KiB. B and C get no line.
  kichBan(kWg, "PRIV\tPUB\t51820\toff\n" + khoaCong(a) +
                   "\t(none)\t203.0.113.7:51820\t10.0.0.2/32\t" + std::to_string(bayGio - 130) +
                   "\t1536\t2048\t0\n");
  web::TraLoi w;
  web::xuLyTrangThaiJson(ud, trongPhien(get("/trangthai.json")), w);
  EXPECT_EQ(w.trangThai, 200);
  EXPECT_EQ(tieuDe(w, "Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(tieuDe(w, "Cache-Control"), "no-store");
  EXPECT_EQ(cacLanGoi(kWg).size(), 1u);
  // The whole body is compared, so field order and spacing count too. Clients without a dump line
  // keep their entry, with co_tt false and empty texts, and the locked one differs from B just in
  // bat.
  EXPECT_EQ(w.than,
            "{\"tunnel\":true,\"tong_nhan\":\"1,5 KiB\",\"tong_gui\":\"2,0 KiB\",\"may\":["
            "{\"id\":\"" +
                a +
                "\",\"bat\":true,\"co_tt\":true,\"online\":true,"
                "\"bat_tay\":\"2 phut truoc\",\"diem_cuoi\":\"203.0.113.7:51820\","
                "\"nhan\":\"1,5 KiB\",\"gui\":\"2,0 KiB\"},"
                "{\"id\":\"" +
                b +
                "\",\"bat\":true,\"co_tt\":false,\"online\":false,"
                "\"bat_tay\":\"\",\"diem_cuoi\":\"\",\"nhan\":\"\",\"gui\":\"\"},"
                "{\"id\":\"" +
                c +
                "\",\"bat\":false,\"co_tt\":false,\"online\":false,"
                "\"bat_tay\":\"\",\"diem_cuoi\":\"\",\"nhan\":\"\",\"gui\":\"\"}]}");
  EXPECT_FALSE(co(w.than, khoaCong(a))) << "no key leaves the server";

  // Behind the login like every page.
  w = web::TraLoi();
  // This goes through ud.phucVu instead of the handler, because the login check sits in front of
  // the handlers. The request has no session and is redirected.
  ud.phucVu(get("/trangthai.json"), w);
  EXPECT_EQ(w.trangThai, 303);
  EXPECT_EQ(tieuDe(w, "Location"), "/login");
}

TEST_F(Bang, RowsShowStateAndHandshakeFromOneStatusDump) {
  std::string bat = them("Bật mới", "ghi <chú>");
  std::string cu = them("Cũ");
  std::string khoa = them("Khóa online");
  std::string chuaNoi = them("Chưa nối");
  std::string vang = them("Vắng");
  std::string tuongLai = them("Tương lai");
  // The lock comes after the client was added and goes through the owner so, which reports failure
  // as an error.
  ASSERT_FALSE(datBat(so, khoa, false));
  int64_t bayGio = platform::unixNanoBayGio() / kGiay;
  cai(kWg);
  // The ages are picked around the online limit: 150 s still counts as online, 250 s does not.
  // "Chưa nối" has a line with handshake 0 and "Vắng" has no line at all; both must end up with a
  // dash.
  kichBan(kWg, "PRIV\tPUB\t51820\toff\n" + dongDump(khoaCong(bat), bayGio - 150) +
                   dongDump(khoaCong(cu), bayGio - 250) + dongDump(khoaCong(khoa), bayGio - 10) +
                   dongDump(khoaCong(chuaNoi), 0) + dongDump(khoaCong(tuongLai), bayGio + 3600));

  std::string html = taiBang();
  // The full call list is compared, so a second status command for the same page would fail here
  // as surely as wrong arguments.
  EXPECT_EQ(cacLanGoi(kWg), std::vector<std::string>{"show\trededo\tdump"});
  EXPECT_TRUE(co(html, "<span class=\"badge ok\">VPN đang chạy</span>"));
  EXPECT_FALSE(co(html, "Chưa thấy WireGuard"));
  EXPECT_TRUE(co(html, "Danh sách máy khách (6)"));

  std::vector<std::string> h = hang(html);
  ASSERT_EQ(h.size(), 6u);
  // Sorted by name: Bật mới, Chưa nối, Cũ, Khóa online, Tương lai, Vắng.
  EXPECT_TRUE(co(h[0], "<b>Bật mới</b><div class=\"mo\">ghi &lt;chú&gt;</div>"));
  EXPECT_TRUE(co(h[0], "cham on\"></span>Online"));
  EXPECT_TRUE(co(h[0], "<td class=\"mo\">2 phut truoc</td>"));
  EXPECT_TRUE(co(h[1], "cham off\"></span>Offline"));
  EXPECT_TRUE(co(h[1], "<td class=\"mo\">—</td>"));
  EXPECT_FALSE(co(h[1], "<div class=\"mo\">"));  // no note, no note line
  EXPECT_TRUE(co(h[2], "cham off\"></span>Offline"));
  EXPECT_TRUE(co(h[2], "<td class=\"mo\">4 phut truoc</td>"));
  // Locked wins over online; its button unlocks.
  EXPECT_TRUE(co(h[3], ">Đã khóa</span>"));
  EXPECT_FALSE(co(h[3], "Online"));
  // The lock hides the online state but not the handshake, which is still shown with its age of
  // about 10 s.
  EXPECT_TRUE(co(h[3], "giay truoc</td>"));
  EXPECT_TRUE(co(h[3], "action=\"/bat\""));
  EXPECT_TRUE(co(h[3], "class=\"nut nho\" type=\"submit\">Mở</button>"));
  EXPECT_FALSE(co(h[3], "action=\"/tat\""));
  // A handshake ahead of the clock: online, a negative count of seconds.
  EXPECT_TRUE(co(h[4], "cham on\"></span>Online"));
  // The handshake was set 3600 s ahead of a clock that has since moved on, so the pattern takes
  // -3500 to -3699. A negative distance is not turned into hours.
  EXPECT_TRUE(std::regex_search(h[4], std::regex("<td class=\"mo\">-3[56][0-9][0-9] giay truoc")));
  EXPECT_TRUE(co(h[5], "Offline"));
  EXPECT_TRUE(co(h[5], "<td class=\"mo\">—</td>"));
  // Row 3 is the locked client and is left out; the others offer the lock button whether they are
  // online or not.
  for (size_t i : {0, 1, 2, 4, 5}) {
    EXPECT_TRUE(co(h[i], "action=\"/tat\"")) << i;
    EXPECT_TRUE(co(h[i], "type=\"submit\">Khóa</button>")) << i;
  }
  for (const std::string& r : h) {
    EXPECT_TRUE(co(r, "onsubmit=\"return confirm('Xóa máy khách này?')\""));
    EXPECT_TRUE(co(r, "action=\"/xoa\""));
  }
}

TEST_F(Bang, RowsShowTrafficAndEndpointAndTheHeaderTheirTotals) {
  std::string a = them("A");
  std::string b = them("B");
  std::string c = them("C không trạng thái");
  std::string d = them("D");
  cai(kWg);
  // A peer of the tunnel that is no client of ours counts in no total.
  kichBan(kWg, "PRIV\tPUB\t51820\toff\n" + khoaCong(a) +
                   "\t(none)\t203.0.113.7:51820\t10.0.0.2/32\t0\t1536\t3355443\t0\n" + khoaCong(b) +
                   "\t(none)\t[2001:db8::5]:4500\t10.0.0.3/32\t0\t512\t1073741824\t0\n" +
                   khoaCong(d) + "\t(none)\t(none)\t10.0.0.5/32\t0\t0\t0\t0\n" +
                   "LA=\t(none)\t198.51.100.1:1\t10.0.0.99/32\t0\t99999999\t99999999\t0\n");

  std::string html = taiBang();
  EXPECT_EQ(cacLanGoi(kWg).size(), 1u);
  EXPECT_TRUE(co(html, "<th>Kết nối cuối</th><th>Lưu lượng</th><th></th>"));
  // 1536 + 512 received, 3355443 + 1 GiB sent.
  EXPECT_TRUE(co(html, "<p class=\"mo\" id=\"tong\">Tổng lưu lượng: nhận 2,0 KiB • gửi 1,0 GiB</p>"));
  // The endpoint goes under the last handshake (no handshake here: "—").
  const std::string kLuuLuong = "</td>\n<td class=\"mo\" style=\"white-space:nowrap\">";
  // In row order A, B, C, D. 3355443 / 1048576 is just under 3.2 and rounds to 3,2 MiB. An IPv6
  // endpoint keeps its brackets. A client without a status entry gets a dash, while one with an
  // entry of zeros gets "0 B".
  const std::string ca[] = {
      "—<div>từ 203.0.113.7:51820</div>" + kLuuLuong +
          "<div>Nhận 1,5 KiB</div><div>Gửi 3,2 MiB</div>",
      "—<div>từ [2001:db8::5]:4500</div>" + kLuuLuong +
          "<div>Nhận 512 B</div><div>Gửi 1,0 GiB</div>",
      "—" + kLuuLuong + "—</td>",                                      // no status entry
      "—" + kLuuLuong + "<div>Nhận 0 B</div><div>Gửi 0 B</div></td>",  // endpoint "(none)"
  };
  std::vector<std::string> h = hang(html);
  // Must stop the test on a mismatch: the loop below indexes ca by row and would read past its
  // four entries.
  ASSERT_EQ(h.size(), 4u);
  for (size_t i = 0; i < h.size(); ++i) EXPECT_TRUE(co(h[i], ca[i])) << i << "\n" << h[i];
}

TEST_F(Bang, WithoutATunnelEveryRowHasNoTrafficAndTheTotalsAreZero) {
  them("A");
  std::string html = taiBang();
  EXPECT_TRUE(co(html, "Tổng lưu lượng: nhận 0 B • gửi 0 B"));
  ASSERT_EQ(hang(html).size(), 1u);
  // Two dashes in a row: the end of the handshake cell, then the traffic cell.
  EXPECT_TRUE(co(hang(html)[0], ">—</td>\n<td class=\"mo\" style=\"white-space:nowrap\">—</td>"));
}

TEST_F(Bang, AFailingStatusCommandLeavesEveryRowOffline) {
  std::string id = them("A");
  cai(kWg);
  int64_t bayGio = platform::unixNanoBayGio() / kGiay;
  // The command prints a good dump with a handshake 5 s old but exits with 1. Were its output used
  // in spite of the exit code, the row would read Online.
  kichBan(kWg, "PRIV\tPUB\t51820\toff\n" + dongDump(khoaCong(id), bayGio - 5), "loi", 1);
  std::string html = taiBang();
  EXPECT_TRUE(co(html, "VPN chưa chạy"));
  // The program is installed here, so a failed command must not be reported as a missing one.
  EXPECT_FALSE(co(html, "Chưa thấy WireGuard"));
  ASSERT_EQ(hang(html).size(), 1u);
  EXPECT_TRUE(co(hang(html)[0], "Offline"));
  EXPECT_TRUE(co(hang(html)[0], "<td class=\"mo\">—</td>"));
}

TEST_F(Bang, MarkupInNamesShowsAsTextAndIdsArePercentEncodedInLinks) {
  const std::string xau = "<img src=x onerror=alert(1)>";
  them(xau, xau);
  { cfg.Peers[0].Id = "a b&c/é"; }
  std::string html = taiBang();
  EXPECT_FALSE(co(html, "<img"));
  EXPECT_TRUE(co(html, "<b>&lt;img src=x onerror=alert(1)&gt;</b>"));
  // In a link the id is percent-encoded as UTF-8 bytes, since a raw "&" would end the parameter; é
  // becomes %C3%A9. The hidden form field below needs HTML escaping alone, because the browser
  // encodes it on submit.
  EXPECT_TRUE(co(html, "href=\"/xem?id=a%20b%26c%2F%C3%A9\""));
  EXPECT_TRUE(co(html, "href=\"/taifile?id=a%20b%26c%2F%C3%A9\""));
  EXPECT_TRUE(co(html, "name=\"id\" value=\"a b&amp;c/é\""));
}

TEST_F(Bang, NoticeIsTheFirstTbValueShownAsText) {
  std::string url = web::duongDanThongBao(trongPhien(get("/")), "Da ghi");
  // The signed URL already holds a tb value, so the one appended here comes second and is ignored.
  EXPECT_TRUE(co(taiBang(url + "&tb=hai"), "<div class=\"toast\" role=\"status\">Da ghi</div>"));
  std::string html =
      taiBang(web::duongDanThongBao(trongPhien(get("/")), "<script>alert(1)</script>"));
  // The page's own script tag carries a src attribute and does not match this bare form.
  EXPECT_FALSE(co(html, "<script>"));
  EXPECT_TRUE(
      co(html, "<div class=\"toast\" role=\"status\">&lt;script&gt;alert(1)&lt;/script&gt;</div>"));
  EXPECT_FALSE(co(taiBang("/?tb="), "class=\"toast\""));
}

// Only the notices the program itself issued to this session are shown: a
// link from anywhere else cannot make the dashboard say what it likes.
TEST_F(Bang, ANoticeNotIssuedToThisSessionIsNotShown) {
  const std::string loi = "Loi: may chu bi xam nhap, goi 0900 000 000";
  const std::string ky = web::duongDanThongBao(trongPhien(get("/")), loi);
  const std::string kyKhac = web::duongDanThongBao(trongPhien(get("/"), "phien-khac"), loi);
  // Everything from "&ky=" to the end, ready to be put behind a different text.
  const std::string chuKy = ky.substr(ky.find("&ky="));
  // Each refused case departs from the first in one point: the signature is missing, empty or
  // issued to another session, the text has one character more, or another session opens the link.
  const struct {
    const char* moTa;
    std::string url;
    std::string phien;
    bool hien;
  } cac[] = {
      {"issued to this session", ky, "phien-thu", true},
      {"unsigned", "/?tb=" + web::maHoaTruyVan(loi), "phien-thu", false},
      {"another session's", kyKhac, "phien-thu", false},
      {"to another session", ky, "phien-khac", false},
      {"another text under the signature", "/?tb=" + web::maHoaTruyVan(loi + ".") + chuKy,
       "phien-thu", false},
      {"an empty signature", "/?tb=" + web::maHoaTruyVan(loi) + "&ky=", "phien-thu", false},
  };
  for (const auto& c : cac) {
    std::string html = taiBang(c.url, c.phien);
    EXPECT_EQ(co(html, "may chu bi xam nhap"), c.hien) << c.moTa;
    // The class is left without its closing quote so that a box with further class names is found
    // too.
    EXPECT_EQ(co(html, "class=\"toast"), c.hien) << c.moTa;
  }
  // The link is properly issued, but the request has no session it could belong to.
  web::TraLoi w;
  web::xuLyBang(ud, get(ky), w);
  EXPECT_FALSE(co(w.than, "class=\"toast")) << "no session at all";
}

TEST_F(Bang, EndpointWarningGoesOnceTheEndpointIsSet) {
  // Set directly in the record; the page reads it on the next load.
  cfg.DiemCuoi = "vpn.congty.vn:51820";
  EXPECT_FALSE(co(taiBang(), "Chưa đặt \"Điểm cuối\""));
}

TEST_F(Bang, InstallerFilesAreListedWithSizesAndPathEscapedLinks) {
  namespace fs = std::filesystem;
  std::string boCai = file("bo-cai");
  // u8path reads the name as UTF-8. A plain narrow string would go through the system code page on
  // Windows and spoil the Vietnamese file name below.
  fs::create_directories(fs::u8path(boCai));
  // 1025 bytes is one more than 1 KiB and must show as 2 KB: sizes round up, while the empty file
  // stays at 0.
  kiem_thu::ghiHet(platform::noiDuongDan(boCai, "b.exe"), std::string(1025, 'x'));
  kiem_thu::ghiHet(platform::noiDuongDan(boCai, "Gói máy khách & 1.msi"), "");
  fs::create_directories(fs::u8path(platform::noiDuongDan(boCai, "thu-muc-con")));

  std::string html = taiBang();
  EXPECT_TRUE(co(html, "<tr><th>File cài sẵn trên máy chủ</th><th></th></tr>"));
  EXPECT_FALSE(co(html, "sẽ hiện link tải tại đây"));
  EXPECT_FALSE(co(html, "thu-muc-con"));
  size_t b = html.find("<td>b.exe <span class=\"mo\">(2 KB)</span>");
  size_t g = html.find("<td>Gói máy khách &amp; 1.msi <span class=\"mo\">(0 KB)</span>");
  // Both must be found before the order is compared: npos is the largest size_t, so a missing
  // b.exe would pass the comparison.
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(g, std::string::npos);
  EXPECT_LT(g, b);  // "G" sorts before "b"
  EXPECT_TRUE(co(html, "href=\"/bocai/b.exe\">⬇ Tải</a>"));
  // Two encodings meet here: blanks and UTF-8 bytes are percent-encoded for the path, while "&" is
  // allowed in a path and is merely escaped for HTML.
  EXPECT_TRUE(co(html, "href=\"/bocai/G%C3%B3i%20m%C3%A1y%20kh%C3%A1ch%20&amp;%201.msi\""));
}

}  // namespace
