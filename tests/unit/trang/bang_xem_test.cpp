// The dashboard for many clients: search, filter, sort and pages, the counts
// over the whole selection, and links that keep the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>

#include "platform/clock.h"
#include "trang/trang_web.h"

namespace {

using kiem_thu::TrangWeb;

// Brings the platform clock's nanoseconds down to the Unix seconds that handshakes are given in.
constexpr int64_t kGiay = 1000000000;

bool co(const std::string& html, const std::string& s) { return html.find(s) != std::string::npos; }

class BangXem : public TrangWeb {
 protected:
  // n clients put straight into the record (no key pairs or saves: the page
  // only reads them): "Máy 0001" ... with note "ghi chú i", in a /16 from
  // 10.0.0.2 on, keys "khoa<i>".
  void themNhieu(int n) {
    // A /24 has too few addresses for the 1200 clients some tests add.
    cfg.MaskMang = 16;
    for (int i = 1; i <= n; ++i) {
      MayKhach m;
      char ten[32];
      // Padding to four digits makes text order equal to number order, which the page tests rely
      // on when they name the first row.
      std::snprintf(ten, sizeof ten, "Máy %04d", i);
      m.Id = "id" + std::to_string(i);
      m.Ten = ten;
      m.GhiChu = "ghi chú " + std::to_string(i);
      int thu = i + 1;  // 10.0.0.2 ...
      m.DiaChiVPN = "10.0." + std::to_string(thu / 256) + "." + std::to_string(thu % 256);
      m.KhoaCong = "khoa" + std::to_string(i);
      m.Bat = true;
      cfg.Peers.push_back(m);
    }
  }

  std::string taiBang(const std::string& url, const TrangThaiWG& tt = {}) {
    web::TraLoi w;
    // The status is passed in, so no command runs and a test decides exactly which peers have
    // handshakes and traffic. The default has no peers at all.
    web::veBang(ud, trongPhien(get(url)), tt, w);
    EXPECT_EQ(w.trangThai, 200) << url;
    return w.than;
  }

  // The names of the table's rows, in order.
  static std::vector<std::string> ten(const std::string& html) {
    std::vector<std::string> ra;
    // Matches rows whose first cell opens with a bold name, which leaves out the heading row.
    // Names must be free of markup, as the capture stops at the first "<".
    static const std::regex kTen("<tr[^>]*>\n<td><b>([^<]*)</b>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kTen);
         it != std::sregex_iterator(); ++it) {
      ra.push_back((*it)[1]);
    }
    return ra;
  }

  static std::string hienThi(const std::string& html) {
    std::smatch m;
    static const std::regex kHienThi("<p class=\"mo\" id=\"hien_thi\">([^<]*)</p>");
    // A missing line and an empty one look the same to the caller; the one-page test takes "" as
    // no line shown.
    return std::regex_search(html, m, kHienThi) ? m[1].str() : "";
  }
};

TEST_F(BangXem, UpTo253ClientsFitOnePageWithoutAPageList) {
  themNhieu(253);
  std::string html = taiBang("/");
  // 253 is a full page: one client more would start a second.
  EXPECT_EQ(ten(html).size(), 253u);
  EXPECT_EQ(hienThi(html), "");
  EXPECT_FALSE(co(html, "<nav class=\"trang\""));
  EXPECT_TRUE(co(html, "Danh sách máy khách (253)"));
  // The default view's forms carry nothing beyond what they did.
  EXPECT_FALSE(co(html, "name=\"trang\""));
  EXPECT_FALSE(co(html, "name=\"sap\" value"));
}

TEST_F(BangXem, PagesOf253SayWhichRowsOfHowManyAndClampToTheLast) {
  themNhieu(1200);
  struct Ca {
    const char* url;
    const char* hienThi;
    const char* dau;
    size_t soDong;
  };
  // 1200 = 4 * 253 + 188, so page 5 starts at row 4 * 253 + 1 = 1013 and holds 188. A page beyond
  // the end is clamped to the last, while text that is no number gives the first. Counts use a dot
  // between thousands.
  const Ca cac[] = {
      {"/", "Hiển thị 1–253 / 1.200 máy khách", "Máy 0001", 253},
      {"/?trang=2", "Hiển thị 254–506 / 1.200 máy khách", "Máy 0254", 253},
      {"/?trang=5", "Hiển thị 1.013–1.200 / 1.200 máy khách", "Máy 1013", 188},
      {"/?trang=99", "Hiển thị 1.013–1.200 / 1.200 máy khách", "Máy 1013", 188},
      {"/?trang=abc", "Hiển thị 1–253 / 1.200 máy khách", "Máy 0001", 253},
  };
  for (const Ca& ca : cac) {
    std::string html = taiBang(ca.url);
    EXPECT_EQ(hienThi(html), ca.hienThi) << ca.url;
    std::vector<std::string> t = ten(html);
    // Stops before t[0] is read from a list that might be empty.
    ASSERT_EQ(t.size(), ca.soDong) << ca.url;
    EXPECT_EQ(t[0], ca.dau) << ca.url;
    EXPECT_TRUE(co(html, "Danh sách máy khách (1.200)")) << ca.url;
  }
}

TEST_F(BangXem, PageLinksAndActionFormsKeepSearchFilterAndSort) {
  themNhieu(1200);
  // loc=tat_ca is the default, so the links below leave it out although the request names it.
  std::string html = taiBang("/?q=m%C3%A1y&loc=tat_ca&sap=dia_chi&trang=2");
  EXPECT_TRUE(
      co(html, "<a class=\"nut xam nho\" href=\"/?q=m%C3%A1y&amp;sap=dia_chi&amp;trang=3\">3</a>"));
  // The previous page is page 1, also a default, so this link has no trang.
  EXPECT_TRUE(co(html, "href=\"/?q=m%C3%A1y&amp;sap=dia_chi\">‹ Trước</a>"));
  EXPECT_TRUE(co(html, "<b class=\"nut nho\" aria-current=\"page\">2</b>"));
  EXPECT_TRUE(co(html, "href=\"/?q=m%C3%A1y&amp;sap=dia_chi&amp;trang=5\">5</a>"));
  // Every action form carries the view.
  const std::string an =
      "<input type=\"hidden\" name=\"q\" value=\"máy\"><input type=\"hidden\" name=\"sap\" "
      "value=\"dia_chi\"><input type=\"hidden\" name=\"trang\" value=\"2\">";
  for (const char* hanhDong : {"/them", "/apdung"}) {
    size_t i = html.find(std::string("action=\"") + hanhDong + "\"");
    ASSERT_NE(i, std::string::npos);
    // The hidden fields must start right after the line break that ends the form's opening line.
    // Finding them further down, in another form, is not enough.
    EXPECT_EQ(html.find(an, i), html.find('\n', i) + 1) << hanhDong;
  }
  size_t soForm = 0;
  // Walks over each hidden id field, and the view's fields must follow its closing bracket at
  // once. The ++i steps past the current match; without it the same one would be found forever.
  for (size_t i = 0; (i = html.find("<input type=\"hidden\" name=\"id\"", i)) != std::string::npos;
       ++i, ++soForm) {
    EXPECT_EQ(html.compare(html.find('>', i) + 1, an.size(), an), 0);
  }
  EXPECT_EQ(soForm, 2u * 253);  // lock and delete on every row
  EXPECT_TRUE(co(html, "/xem?id=id254&amp;q=m%C3%A1y&amp;sap=dia_chi&amp;trang=2\""));
  // The search form shows the view.
  EXPECT_TRUE(co(html, "name=\"q\" value=\"máy\""));
  EXPECT_TRUE(co(html, "<option value=\"dia_chi\" selected>"));
  EXPECT_TRUE(co(html, "<option value=\"tat_ca\" selected>"));
}

TEST_F(BangXem, SearchIgnoresCaseAndDiacriticsOverNameNoteAndAddress) {
  themNhieu(300);
  // Index 4 is "Máy 0005", which loses its old name; index 5 is "Máy 0006", which keeps its name
  // and is found through its note.
  cfg.Peers[4].Ten = "Công ty Đông Á";
  cfg.Peers[5].GhiChu = "kế toán ĐÀ NẴNG";
  struct Ca {
    const char* q;
    std::vector<std::string> ten;
  };
  const Ca cac[] = {
      {"cong ty", {"Công ty Đông Á"}},
      {"CÔNG TY", {"Công ty Đông Á"}},
      {"dong a", {"Công ty Đông Á"}},
      {"a cong", {"Công ty Đông Á"}},  // every word, anywhere
      {"da nang", {"Máy 0006"}},
      {"10.0.1.10", {"Máy 0265"}},
      {"may 029",
       {"Máy 0029", "Máy 0290", "Máy 0291", "Máy 0292", "Máy 0293", "Máy 0294", "Máy 0295",
        "Máy 0296", "Máy 0297", "Máy 0298", "Máy 0299"}},
      {"khong co ai", {}},
  };
  for (const Ca& ca : cac) {
    std::string html = taiBang("/?q=" + web::maHoaTruyVan(ca.q));
    EXPECT_EQ(ten(html), ca.ten) << ca.q;
    EXPECT_TRUE(co(html, "Danh sách máy khách (" + std::to_string(ca.ten.size()) + ")")) << ca.q;
    if (ca.ten.empty()) {
      EXPECT_EQ(hienThi(html), "Không có máy khách nào khớp.");
    }
  }
  // "+" in a query string stands for a blank, so this is the same search as "da nang" above.
  EXPECT_EQ(hienThi(taiBang("/?q=da+nang")), "Hiển thị 1–1 / 1 máy khách");
}

TEST_F(BangXem, FiltersAndTheHeaderCountTheWholeSelectionNotThePage) {
  themNhieu(600);
  int64_t bayGio = platform::unixNanoBayGio() / kGiay;
  // Clients 1-300 online, with traffic; 301-400 locked, 401-410 of them
  // locked by an expiry date that has passed.
  TrangThaiWG tt;
  tt.dangChay = true;
  for (int i = 1; i <= 300; ++i) {
    TrangThaiPeer p;
    p.BatTay = bayGio - 1;
    p.Nhan = 1024;
    p.Gui = 2048;
    tt.peers["khoa" + std::to_string(i)] = p;
  }
  // A locked client that still has a fresh handshake is not online.
  tt.peers["khoa301"].BatTay = bayGio;
  ThoiDiem qua = ThoiDiem::docRfc3339("2020-01-01T00:00:00Z").giaTri;
  for (int i = 301; i <= 410; ++i) {
    cfg.Peers[i - 1].Bat = false;
    if (i > 400) cfg.Peers[i - 1].HetHan = qua;
  }
  // The record's order is not the name order: each status must still go
  // to its own client.
  std::reverse(cfg.Peers.begin(), cfg.Peers.end());
  struct Ca {
    const char* url;
    const char* soMay;
    const char* dem;
    const char* tong;
  };
  const Ca cac[] = {
      {"/", "(600)", "Online 300 • Đã khóa 110", "nhận 300,0 KiB • gửi 600,0 KiB"},
      {"/?loc=truc_tuyen", "(300)", "Online 300 • Đã khóa 0", "nhận 300,0 KiB • gửi 600,0 KiB"},
      {"/?loc=da_khoa", "(110)", "Online 0 • Đã khóa 110", "nhận 0 B • gửi 0 B"},
      {"/?loc=het_han", "(10)", "Online 0 • Đã khóa 10", "nhận 0 B • gửi 0 B"},
      {"/?loc=truc_tuyen&q=may+000", "(9)", "Online 9 • Đã khóa 0", "nhận 9,0 KiB • gửi 18,0 KiB"},
  };
  for (const Ca& ca : cac) {
    std::string html = taiBang(ca.url, tt);
    EXPECT_TRUE(co(html, std::string("Danh sách máy khách ") + ca.soMay)) << ca.url;
    EXPECT_TRUE(co(html, std::string("<p class=\"mo\" id=\"dem\">") + ca.dem + "</p>")) << ca.url;
    EXPECT_TRUE(co(html, std::string("Tổng lưu lượng: ") + ca.tong)) << ca.url;
  }
  std::vector<std::string> hetHan = ten(taiBang("/?loc=het_han", tt));
  ASSERT_EQ(hetHan.size(), 10u);
  EXPECT_EQ(hetHan.front(), "Máy 0401");
}

TEST_F(BangXem, SortsByAddressNumericallyByLatestHandshakeAndByTraffic) {
  themNhieu(3);
  // Names against addresses: the name order is not the address order.
  cfg.Peers[0].DiaChiVPN = "10.0.1.1";   // Máy 0001
  cfg.Peers[1].DiaChiVPN = "10.0.0.10";  // Máy 0002
  cfg.Peers[2].DiaChiVPN = "10.0.0.9";   // Máy 0003
  // Nor is the record's order.
  std::swap(cfg.Peers[0], cfg.Peers[1]);
  int64_t bayGio = platform::unixNanoBayGio() / kGiay;
  TrangThaiWG tt;
  tt.dangChay = true;
  tt.peers["khoa1"].BatTay = bayGio - 500;
  tt.peers["khoa1"].Nhan = 10;
  tt.peers["khoa2"].BatTay = 0;  // never: last
  tt.peers["khoa2"].Gui = 5000;
  tt.peers["khoa3"].BatTay = bayGio - 5;
  tt.peers["khoa3"].Nhan = 4000;
  tt.peers["khoa3"].Gui = 999;
  struct Ca {
    const char* sap;
    std::vector<std::string> ten;
  };
  const Ca cac[] = {
      {"ten", {"Máy 0001", "Máy 0002", "Máy 0003"}},
      {"dia_chi", {"Máy 0003", "Máy 0002", "Máy 0001"}},
      {"ket_noi", {"Máy 0003", "Máy 0001", "Máy 0002"}},
      {"luu_luong", {"Máy 0002", "Máy 0003", "Máy 0001"}},
      {"sai", {"Máy 0001", "Máy 0002", "Máy 0003"}},
  };
  for (const Ca& ca : cac) {
    EXPECT_EQ(ten(taiBang(std::string("/?sap=") + ca.sap, tt)), ca.ten) << ca.sap;
  }
}

TEST_F(BangXem, NothingInTheQueryBreaksThePage) {
  themNhieu(5);
  // Covers markup, bytes that are not UTF-8, empty and repeated parameters, control characters,
  // and a page number too large for 64 bits. taiBang also expects status 200 for each.
  for (const char* url :
       {"/?q=%3Cscript%3Ealert(1)%3C%2Fscript%3E", "/?q=%FF%FE",
        "/?trang=-1&sap=&loc=", "/?q=%22%27%3E%3C", "/?trang=999999999999999999999",
        "/?loc=truc_tuyen&loc=da_khoa", "/?q=%00%0A"}) {
    std::string html = taiBang(url);
    EXPECT_FALSE(co(html, "<script>")) << url;
    EXPECT_TRUE(co(html, "</html>")) << url;
  }
  EXPECT_TRUE(co(taiBang("/?q=%22%27%3E%3C"), "value=\"&quot;&apos;&gt;&lt;\""));
}

}  // namespace
