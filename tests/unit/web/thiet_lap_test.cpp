// The settings page: showing, saving, the port scan, and what is refused.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "data/mat_ma.h"
#include "web/trang_web.h"

namespace {

using kiem_thu::TrangWeb;

bool co(const std::string& s, const std::string& phan) { return s.find(phan) != std::string::npos; }

// Tests call the settings handler through `gui` and check both its answer and `cfg`, which the
// handler reads and changes. Each starts with a known endpoint and the password "cu".
class ThietLap : public TrangWeb {
 protected:
  void SetUp() override {
    TrangWeb::SetUp();
    cfg.DiemCuoi = "vpn.cu:51820";
    // A salt easy to recognise: one test looks for it in the page, others tell by it whether the
    // password was replaced.
    cfg.AdminSalt = "SALTSALTSALTSALT";
    cfg.AdminHash = bamMatKhau("cu", cfg.AdminSalt);
  }

  // Calls the handler directly, with no routing in between, so a refusal seen here is the
  // handler's own.
  web::TraLoi gui(const web::YeuCau& r) {
    web::TraLoi w;
    web::xuLyThietLap(r, w);
    return w;
  }

  // A save with every field present, as the page's form sends it.
  web::TraLoi luu(const std::string& diemCuoi, const std::string& cong,
                  const std::string& diaChiWeb, const std::string& matKhau) {
    // An empty argument is still sent as a field, unlike a post without a form.
    return gui(post("/thietlap", {{"diem_cuoi", diemCuoi},
                                  {"cong_lang", cong},
                                  {"dia_chi_web", diaChiWeb},
                                  {"mat_khau_moi", matKhau}}));
  }

  static void expectDaLuu(const web::TraLoi& w) {
    EXPECT_EQ(w.trangThai, 303);
    EXPECT_EQ(tieuDe(w, "Location"), "/thietlap?luu=1");
  }
};

TEST_F(ThietLap, PageShowsTheCurrentSettingsAndTheSavedNoticeOnlyForLuu1) {
  cfg.KhoaCongMC = "PUBKEY+/=";
  web::TraLoi w = gui(get("/thietlap"));
  EXPECT_EQ(w.trangThai, 200);
  const std::string& html = w.than;
  EXPECT_TRUE(co(html, "name=\"diem_cuoi\" value=\"vpn.cu:51820\""));
  EXPECT_TRUE(co(html, "name=\"cong_lang\" value=\"51820\""));
  EXPECT_TRUE(co(html, "name=\"dia_chi_web\" value=\"127.0.0.1:8777\""));
  EXPECT_TRUE(co(html, "type=\"password\" id=\"mat_khau_moi\" name=\"mat_khau_moi\" value=\"\""));
  EXPECT_TRUE(co(html, "<div class=\"ma\">PUBKEY+/=</div>"));
  EXPECT_TRUE(co(html, "Địa chỉ VPN máy chủ: 10.0.0.1/24 • Cổng 51820/UDP"));
  EXPECT_TRUE(co(html, "action=\"/thietlap\""));
  EXPECT_TRUE(co(html, "<a href=\"/\">← Về danh sách</a><a href=\"/logout\">Đăng xuất</a>"));
  EXPECT_FALSE(co(html, "SERVERPRIV"));
  EXPECT_FALSE(co(html, "SALTSALT"));
  EXPECT_FALSE(co(html, "Đã lưu thiết lập."));

  EXPECT_TRUE(co(gui(get("/thietlap?luu=1")).than, "<div class=\"toast\">Đã lưu thiết lập.</div>"));
  // Only the exact value 1 shows the notice, and the first `luu` counts when the parameter is
  // repeated.
  for (const char* url :
       {"/thietlap?luu=2", "/thietlap?luu=", "/thietlap?luu=11", "/thietlap?luu=0&luu=1"}) {
    EXPECT_FALSE(co(gui(get(url)).than, "Đã lưu thiết lập.")) << url;
  }

  cfg.DiemCuoi = "";
  EXPECT_TRUE(co(gui(get("/thietlap")).than,
                 "name=\"diem_cuoi\" value=\"\" placeholder=\"vpn.congty.vn:51820\""));
}

TEST_F(ThietLap, SaveTrimsTextFieldsSetsThePasswordAndApplies) {
  // The last argument is a password of one space. Trimmed like the other fields it would be empty,
  // and an empty password means keep the old one.
  expectDaLuu(luu("  vpn.moi.vn:443 \t", "443", " 0.0.0.0:8777 ", " "));
  EXPECT_EQ(cfg.DiemCuoi, "vpn.moi.vn:443");
  EXPECT_EQ(cfg.CongLang, 443);
  EXPECT_EQ(cfg.DiaChiWeb, "0.0.0.0:8777");
  // The password is taken exactly as typed, here a single space.
  EXPECT_EQ(cfg.AdminSalt.size(), 16u);
  // A new password gets a new salt, so the hash must be checked against the salt now in `cfg`.
  EXPECT_NE(cfg.AdminSalt, "SALTSALTSALTSALT");
  EXPECT_TRUE(kiemTraMatKhau(" ", cfg.AdminSalt, cfg.AdminHash));
  // Saved to the file and applied (the server file carries the new port).
  std::string json = kiem_thu::docHet(file("rededo.json"));
  EXPECT_TRUE(co(json, "vpn.moi.vn:443"));
  EXPECT_TRUE(co(json, cfg.AdminHash));
  EXPECT_TRUE(co(fileMayChu(), "ListenPort = 443"));
}

// A missing field acts like an empty one: for the two texts that is a value to store, for the port
// and the password it means no change.
TEST_F(ThietLap, AnAllEmptyFormClearsTheTextsAndKeepsPortAndPassword) {
  std::string hash = cfg.AdminHash;
  expectDaLuu(gui(post("/thietlap")));
  EXPECT_EQ(cfg.DiemCuoi, "");
  EXPECT_EQ(cfg.DiaChiWeb, "");
  EXPECT_EQ(cfg.CongLang, 51820);
  EXPECT_EQ(cfg.AdminHash, hash);
  EXPECT_EQ(cfg.AdminSalt, "SALTSALTSALTSALT");
}

// Leading spaces and tabs are skipped, but not a line break; then come one optional sign and
// digits up to the first other character. So " \t 123 456" gives 123. The bounds are those of
// int64_t, and a number beyond them leaves the port as it was instead of being clamped.
TEST_F(ThietLap, PortIsTheLeadingIntegerOrUnchanged) {
  struct Ca {
    std::string vao;
    int64_t ra;
  };
  const Ca cac[] = {
      {"51821", 51821},
      {"51822abc", 51822},
      {"abc", 7},
      {"-5", -5},
      {"70000", 70000},
      {"+443", 443},
      {"0", 0},
      {" ", 7},
      {" \t 123 456", 123},
      {"\n123", 7},
      {"+", 7},
      {"-", 7},
      {"+-1", 7},
      {"1.5", 1},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", 7},
      {"-9223372036854775809", 7},
      {"99999999999999999999", 7},
      {"０１", 7},  // full-width digits are not digits
  };
  for (const Ca& ca : cac) {
    // No input in the table parses to 7, so finding 7 afterwards means the port was left alone.
    cfg.CongLang = 7;
    luu("vpn.cu:51820", ca.vao, "", "");
    EXPECT_EQ(cfg.CongLang, ca.ra) << "\"" << ca.vao << "\"";
  }
  cfg.CongLang = 7;
  gui(post("/thietlap", {{"diem_cuoi", "x"}}));  // no port field at all
  EXPECT_EQ(cfg.CongLang, 7);
}

// Each text is judged on its own after trimming: a refused one keeps its old value while the other
// fields are saved, and the answer is still the usual redirect.
TEST_F(ThietLap, TextsWithControlCharactersAreNotStoredButTheRestIs) {
  expectDaLuu(luu("vpn.moi:1\nPostUp = x", "1234", "127.0.0.1:9\r\n", "moi"));
  EXPECT_EQ(cfg.DiemCuoi, "vpn.cu:51820");
  // The line break was at the end and trimmed away: stored.
  EXPECT_EQ(cfg.DiaChiWeb, "127.0.0.1:9");
  EXPECT_EQ(cfg.CongLang, 1234);
  EXPECT_TRUE(kiemTraMatKhau("moi", cfg.AdminSalt, cfg.AdminHash));

  luu("vpn.moi:1", "", "a\tb", "");
  EXPECT_EQ(cfg.DiemCuoi, "vpn.moi:1");
  EXPECT_EQ(cfg.DiaChiWeb, "127.0.0.1:9");
  // The escapes are the UTF-8 forms of U+0085 and U+2028, line breaks outside ASCII. They are
  // refused inside a text as well.
  luu("vpn.x\xc2\x85:1", "", "web\xe2\x80\xa8:1", "");
  EXPECT_EQ(cfg.DiemCuoi, "vpn.moi:1");
  EXPECT_EQ(cfg.DiaChiWeb, "127.0.0.1:9");
}

TEST_F(ThietLap, OnlyAnExactPostFromThisSiteSaves) {
  std::string hash = cfg.AdminHash;
  const web::CapGiaTri form = {{"diem_cuoi", "vpn.la:1"},
                               {"cong_lang", "1"},
                               {"dia_chi_web", "0.0.0.0:80"},
                               {"mat_khau_moi", "la"}};
  // The method is compared with its case, so "post" only gets the page, like GET, and the form
  // values it carries are ignored.
  for (const char* phuongThuc : {"post", "HEAD", "GET", "PUT"}) {
    web::YeuCau r = yeuCau(phuongThuc, "/thietlap", form);
    web::TraLoi w = gui(r);
    EXPECT_EQ(w.trangThai, 200) << phuongThuc;
    EXPECT_TRUE(co(w.than, "Thiết lập máy chủ VPN")) << phuongThuc;
  }
  web::YeuCau la = post("/thietlap", form);
  // Replaces all the headers, so no Origin is left and the foreign Referer has to be enough for
  // the refusal.
  la.tieuDe = {{"Host", kiem_thu::kHost}, {"Referer", "http://evil.example/form"}};
  web::TraLoi w = gui(la);
  EXPECT_EQ(w.trangThai, 303);
  EXPECT_EQ(tieuDe(w, "Location"), "/");
  EXPECT_EQ(cfg.DiemCuoi, "vpn.cu:51820");
  EXPECT_EQ(cfg.CongLang, 51820);
  EXPECT_EQ(cfg.DiaChiWeb, kiem_thu::kHost);
  EXPECT_EQ(cfg.AdminHash, hash);
  EXPECT_EQ(fileMayChu(), "") << "nothing was applied";
}

// One thread saves while this one renders. A page may show the state before the first save or that
// of any later one, but never a mixture.
TEST_F(ThietLap, PagesRenderedDuringSavesShowOneWholeState) {
  // Long values, so that a copy made while a save rewrites them would show
  // parts of both.
  const std::string a(4000, 'a'), b(4000, 'b');
  std::atomic<bool> xong{false};
  std::thread luuLienTuc([&] {
    // Odd rounds save `a` with port 1001, even ones `b` with 1000. The last round is 39, so `a` is
    // what remains.
    for (int i = 0; i < 40; ++i)
      luu(i % 2 ? a : b, std::to_string(1000 + i % 2), i % 2 ? a : b, "");
    xong = true;
  });
  // The endpoint field's value: the old one, or all of a, or all of b.
  auto giaTriDiemCuoi = [](const std::string& html) {
    const std::string dau = "name=\"diem_cuoi\" value=\"";
    size_t i = html.find(dau);
    // "?" equals none of the accepted values, so a page without the field fails the test too.
    if (i == std::string::npos) return std::string("?");
    i += dau.size();
    return html.substr(i, html.find('"', i) - i);
  };
  int soTrang = 0;
  // The count makes sure at least one page is checked even if the saves finish before the loop
  // starts.
  while (!xong || soTrang == 0) {
    std::string v = giaTriDiemCuoi(gui(get("/thietlap")).than);
    ++soTrang;
    if (v != a && v != b && v != "vpn.cu:51820") {
      // Records the failure and leaves the loop instead of returning, because the thread must
      // still be joined: destroying a joinable std::thread ends the program.
      ADD_FAILURE() << "page " << soTrang << ": " << v.substr(0, 80);
      break;
    }
  }
  luuLienTuc.join();
  // Read only after the join, when no save can be changing `cfg` any more.
  EXPECT_EQ(cfg.DiemCuoi, a);
}

}  // namespace
