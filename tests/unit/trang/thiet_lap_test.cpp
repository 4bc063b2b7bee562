// The settings page: showing, saving, the port scan, and what is refused.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "data/mat_ma.h"
#include "data/van_ban.h"
#include "may_chu/dia_chi_khach.h"
#include "platform/dia_chi_may.h"
#include "platform/files.h"
#include "trang/phien.h"
#include "trang/thong_bao.h"
#include "trang/trang_web.h"

namespace {

using kiem_thu::TrangWeb;

// Checks the settings handler by posting forms to it and comparing the stored cfg, the redirect
// and the page. Fields are judged one by one, so a refused field keeps its old value while the
// others are saved. The redirect's query names the refused fields and is signed for the session;
// daLuu builds the same query, which lets a test compare the Location exactly and then open it to
// read the messages. luu posts a whole form and gui sends it in the session phien-thu. Tests often
// write cfg between cases to reset what a case changed.
bool co(const std::string& s, const std::string& phan) { return s.find(phan) != std::string::npos; }

class ThietLap : public TrangWeb {
 protected:
  void SetUp() override {
    TrangWeb::SetUp();
    cfg.DiemCuoi = "vpn.cu:51820";
    cfg.AdminSalt = "SALTSALTSALTSALT";
    // The hash is computed over the salt, so the salt is set first. cu is shorter than the 8
    // characters asked of a new password; it is hashed directly and does not pass through the
    // form.
    cfg.AdminHash = bamMatKhau("cu", cfg.AdminSalt);
    mt.datDonDieu(100 * web::GioiHanDangNhap::kChoDauNs);
  }

  // r in the session "phien-thu" unless it carries a cookie of its own, as
  // the logged-in browser sends it: a save's notices are signed for it.
  web::TraLoi gui(web::YeuCau r) {
    bool coCookie = false;
    for (const auto& [k, v] : r.tieuDe) coCookie = coCookie || k == "Cookie";
    if (!coCookie) r = trongPhien(std::move(r));
    web::TraLoi w;
    // Calls the handler itself, past the routes, so the path in the request does not choose it.
    web::xuLyThietLap(ud, r, w);
    return w;
  }

  // Where a save of the session "phien-thu" goes when the fields sai
  // (blank-separated) were refused: its outcome, signed for that session.
  static std::string daLuu(const std::string& sai = "") {
    // The value is 1 alone or 1 followed by the names: daLuu("cong_lang") gives luu=1+cong_lang
    // and its signature ky_luu. Names must come in the handler's order, as the text is compared
    // whole. The request made here lends its session; its method and path play no part in the
    // signature.
    return "/thietlap?" +
           web::thamSoThongBao(trongPhien(get("/")), "luu", sai.empty() ? "1" : "1 " + sai);
  }

  // A save with every field present, as the page's form sends it, the
  // current password typed right.
  web::TraLoi luu(const std::string& diemCuoi, const std::string& cong,
                  const std::string& diaChiWeb, const std::string& matKhau,
                  const std::string& hienTai = "cu") {
    // The new password goes into both fields, so the two always agree here; an empty one means no
    // change, and then hienTai is not looked at.
    return gui(post("/thietlap", {{"diem_cuoi", diemCuoi},
                                  {"cong_lang", cong},
                                  {"dia_chi_web", diaChiWeb},
                                  {"mat_khau_moi", matKhau},
                                  {"mat_khau_nhap_lai", matKhau},
                                  {"mat_khau_hien_tai", hienTai}}));
  }

  static void expectDaLuu(const web::TraLoi& w) {
    EXPECT_EQ(w.trangThai, 303);
    EXPECT_EQ(tieuDe(w, "Location"), daLuu());
  }
};

TEST_F(ThietLap, PageShowsTheCurrentSettingsAndTheSavedNoticeOnlyForLuu1) {
  cfg.KhoaCongMC = "PUBKEY+/=";
  web::TraLoi w = gui(get("/thietlap"));
  EXPECT_EQ(w.trangThai, 200);
  EXPECT_EQ(tieuDe(w, "Cache-Control"), "no-store");
  const std::string& html = w.than;
  EXPECT_TRUE(co(html, "name=\"diem_cuoi\" value=\"vpn.cu:51820\""));
  EXPECT_TRUE(co(html, "name=\"cong_lang\" value=\"51820\""));
  EXPECT_TRUE(co(html, "name=\"dia_chi_web\" value=\"127.0.0.1:8777\""));
  EXPECT_TRUE(co(html, "type=\"password\" id=\"mat_khau_moi\" name=\"mat_khau_moi\" value=\"\""));
  EXPECT_TRUE(co(html, "<div class=\"ma\">PUBKEY+/=</div>"));
  EXPECT_TRUE(co(html, "Địa chỉ VPN máy chủ: 10.0.0.1/24 • Cổng 51820/UDP"));
  EXPECT_TRUE(co(html, "action=\"/thietlap\""));
  EXPECT_TRUE(co(html,
                 "<a href=\"/\">← Về danh sách</a><a href=\"/taikhoan\">👤 Tài khoản</a><a "
                 "href=\"/logout\">Đăng xuất</a>"));
  EXPECT_FALSE(co(html, "SERVERPRIV"));
  EXPECT_FALSE(co(html, "SALTSALT"));
  EXPECT_FALSE(co(html, "Đã lưu thiết lập."));

  EXPECT_TRUE(co(gui(get(daLuu())).than, "<div class=\"toast\">Đã lưu thiết lập.</div>"));
  // None of these is signed, so even the repeated luu=1 shows nothing.
  for (const char* url :
       {"/thietlap?luu=2", "/thietlap?luu=", "/thietlap?luu=11", "/thietlap?luu=0&luu=1"}) {
    EXPECT_FALSE(co(gui(get(url)).than, "Đã lưu thiết lập.")) << url;
  }

  // With no endpoint stored the field is empty and the example is a placeholder, which a browser
  // does not send with the form.
  cfg.DiemCuoi = "";
  EXPECT_TRUE(co(gui(get("/thietlap")).than,
                 "name=\"diem_cuoi\" value=\"\" placeholder=\"vpn.congty.vn:51820\""));
}

TEST_F(ThietLap, SaveTrimsTextFieldsSetsThePasswordAndApplies) {
  expectDaLuu(luu("  vpn.moi.vn:443 \t", "443", " 0.0.0.0:8777 ", " mat khau "));
  EXPECT_EQ(cfg.DiemCuoi, "vpn.moi.vn:443");
  EXPECT_EQ(cfg.CongLang, 443);
  EXPECT_EQ(cfg.DiaChiWeb, "0.0.0.0:8777");
  // The password is taken exactly as typed, blanks around it included.
  EXPECT_EQ(cfg.AdminSalt.size(), 16u);
  // A new salt is drawn with the new password, so neither the old salt nor the old hash stays.
  EXPECT_NE(cfg.AdminSalt, "SALTSALTSALTSALT");
  EXPECT_TRUE(kiemTraMatKhau(" mat khau ", cfg.AdminSalt, cfg.AdminHash));
  // Saved to the file and applied (the server file carries the new port).
  std::string json = kiem_thu::docHet(file("rededo.json"));
  EXPECT_TRUE(co(json, "vpn.moi.vn:443"));
  EXPECT_TRUE(co(json, cfg.AdminHash));
  EXPECT_TRUE(co(fileMayChu(), "ListenPort = 443"));
}

TEST_F(ThietLap, AnAllEmptyFormClearsTheTextsAndKeepsPortAndPassword) {
  std::string hash = cfg.AdminHash;
  // A missing field counts as an empty one, and empty differs by field: it clears the endpoint and
  // the web address, but keeps the port and leaves the password alone.
  expectDaLuu(gui(post("/thietlap")));
  EXPECT_EQ(cfg.DiemCuoi, "");
  EXPECT_EQ(cfg.DiaChiWeb, "");
  EXPECT_EQ(cfg.CongLang, 51820);
  EXPECT_EQ(cfg.AdminHash, hash);
  EXPECT_EQ(cfg.AdminSalt, "SALTSALTSALTSALT");
}

TEST_F(ThietLap, PortIsTheLeadingIntegerInRangeOrRefusedAndUnchanged) {
  // tuChoi is apart from ra because 7 can mean two things: an empty field keeps the port silently,
  // a bad one keeps it and is named in the redirect.
  struct Ca {
    std::string vao;
    int64_t ra;  // 7: unchanged
    bool tuChoi;
  };
  // Leading blanks and tabs and a plus sign are passed over and reading stops at the first
  // character that is no digit, so 51822abc gives 51822 and 1.5 gives 1. A leading newline is not
  // passed over. The values at and past the 64-bit limits must be refused rather than wrap into
  // the range.
  const Ca cac[] = {
      {"51821", 51821, false},
      {"51822abc", 51822, false},
      {"+443", 443, false},
      {" \t 123 456", 123, false},
      {"1.5", 1, false},
      {"1", 1, false},
      {"65535", 65535, false},
      {"", 7, false},  // an empty field keeps the port without a word
      {"abc", 7, true},
      {"-5", 7, true},
      {"0", 7, true},
      {"65536", 7, true},
      {"70000", 7, true},
      {"99999999999", 7, true},
      {" ", 7, true},
      {"\n123", 7, true},
      {"+", 7, true},
      {"-", 7, true},
      {"+-1", 7, true},
      {"9223372036854775807", 7, true},
      {"-9223372036854775808", 7, true},
      {"9223372036854775808", 7, true},
      {"99999999999999999999", 7, true},
      {"０１", 7, true},  // full-width digits are not digits
  };
  for (const Ca& ca : cac) {
    // Set anew each time, so a port accepted by the case before cannot pass for the one kept here.
    cfg.CongLang = 7;
    web::TraLoi w = luu("vpn.moi:1", ca.vao, "", "");
    EXPECT_EQ(cfg.CongLang, ca.ra) << "\"" << ca.vao << "\"";
    EXPECT_EQ(tieuDe(w, "Location"), ca.tuChoi ? daLuu("cong_lang") : daLuu())
        << "\"" << ca.vao << "\"";
    EXPECT_EQ(cfg.DiemCuoi, "vpn.moi:1") << "the other fields still save";
    cfg.DiemCuoi = "vpn.cu:51820";
  }
  cfg.CongLang = 7;
  gui(post("/thietlap", {{"diem_cuoi", "x"}}));  // no port field at all
  EXPECT_EQ(cfg.CongLang, 7);
}

TEST_F(ThietLap, MaskWidensOrNarrowsWhileEveryClientStaysInsideElseIsRefusedAlone) {
  // may holds the clients' VPN addresses; a new mask is taken only while they fall in the network
  // it gives.
  struct Ca {
    int64_t truoc;
    std::vector<std::string> may;
    std::string vao;
    int64_t ra;
    bool tuChoi;
  };
  const Ca cac[] = {
      {24, {"10.0.0.2"}, "16", 16, false},
      {24, {"10.0.0.2"}, "8", 8, false},
      {24, {"10.0.0.2"}, " 20", 20, false},
      {24, {}, "", 24, false},  // an empty field keeps the mask
      {24, {}, "7", 24, true},
      {24, {}, "31", 24, true},
      {24, {}, "abc", 24, true},
      {24, {}, "-16", 24, true},
      {16, {"10.0.0.2", "10.0.1.1"}, "24", 16, true},  // 10.0.1.1 would fall outside
      {16, {"10.0.0.2", "10.0.1.1"}, "23", 23, false},
  };
  for (const Ca& ca : cac) {
    // The whole network is rebuilt for each case, since an accepted mask and the clients would
    // carry over.
    cfg.DiaChiMC = "10.0.0.1";
    cfg.MaskMang = ca.truoc;
    cfg.Peers.clear();
    for (const std::string& dc : ca.may) {
      MayKhach m;
      m.Ten = dc;
      m.DiaChiVPN = dc;
      cfg.Peers.push_back(m);
    }
    web::TraLoi w = gui(post("/thietlap", {{"diem_cuoi", "vpn.moi:1"},
                                           {"cong_lang", "51820"},
                                           {"mask_mang", ca.vao},
                                           {"dia_chi_web", ""}}));
    EXPECT_EQ(cfg.MaskMang, ca.ra) << "\"" << ca.vao << "\"";
    // A changed mask brings the apply's word on the tunnel (installed
    // again, or here: no WireGuard).
    std::string noiDen = tieuDe(w, "Location");
    std::string apDung = web::thamSoThongBao(trongPhien(post("/")), "ap_dung",
                                             "Da ghi cau hinh, NHUNG chua thay WireGuard cai tren "
                                             "may (C:\\Program Files\\WireGuard). Cai WireGuard "
                                             "roi bam 'Ap dung' lai.");
    // Three outcomes: a refusal names the field, a changed mask adds the apply's signed message
    // after the save's, and an unchanged mask gives the plain answer.
    EXPECT_EQ(noiDen, ca.tuChoi           ? daLuu("mask_mang")
                      : ca.ra != ca.truoc ? daLuu() + "&" + apDung
                                          : daLuu())
        << "\"" << ca.vao << "\"";
    EXPECT_EQ(cfg.DiemCuoi, "vpn.moi:1") << "the other fields still save";
    EXPECT_EQ(cfg.DiaChiMC, "10.0.0.1");
  }
  // The page shows the network and the refusal by its field.
  cfg.MaskMang = 23;
  web::TraLoi w = gui(get(daLuu("mask_mang")));
  EXPECT_TRUE(co(w.than, "Mạng VPN: 10.0.0.1 / mặt nạ"));
  EXPECT_TRUE(co(w.than, "name=\"mask_mang\" value=\"23\""));
  EXPECT_TRUE(co(w.than, "<div class=\"canhbao\" id=\"sai_mask_mang\">Mặt nạ mạng VPN"));
  // The server's address is not a field of the form.
  EXPECT_FALSE(co(w.than, "name=\"dia_chi_mc\""));
  gui(post("/thietlap", {{"dia_chi_mc", "10.9.9.9"}, {"mask_mang", "16"}}));
  EXPECT_EQ(cfg.DiaChiMC, "10.0.0.1");
  EXPECT_EQ(cfg.MaskMang, 16);
  // The apply's word comes as a notice, only when this program signed it.
  const std::string caiLai = "Da cai lai tunnel 'rededo' de doi dia chi sang 10.0.0.1/16.";
  // The signature of ap_dung is checked on its own: luu=1 here has none, yet the apply's message
  // shows.
  w = gui(trongPhien(
      get("/thietlap?luu=1&" + web::thamSoThongBao(trongPhien(post("/")), "ap_dung", caiLai))));
  EXPECT_TRUE(co(w.than,
                 "<div class=\"toast\" id=\"ap_dung\">Da cai lai tunnel &apos;rededo&apos; de doi "
                 "dia chi sang 10.0.0.1/16.</div>"));
  w = gui(trongPhien(get("/thietlap?luu=1&ap_dung=gia&ky_ap_dung=00")));
  EXPECT_FALSE(co(w.than, "id=\"ap_dung\""));
}

TEST_F(ThietLap, WebAddressNeedsAPortInRangeUnlessEmpty) {
  struct Ca {
    std::string vao;
    bool luu;
  };
  // Accepted are an empty field, or a host part that may be missing and a port from 1 to 65535
  // written in digits alone: no sign, no trailing letter. An IPv6 address needs its brackets,
  // since in ::1:8777 the port cannot be told from the address.
  const Ca cac[] = {
      {"127.0.0.1:8778", true},
      {":8777", true},
      {"[::1]:1", true},
      {"localhost:65535", true},
      {"", true},
      {"   ", true},
      {"127.0.0.1", false},
      {"127.0.0.1:", false},
      {"127.0.0.1:0", false},
      {"127.0.0.1:65536", false},
      {"127.0.0.1:99999", false},
      {"127.0.0.1:-1", false},
      {"127.0.0.1:+80", false},
      {"127.0.0.1:80x", false},
      {"::1:8777", false},
      {"[::1:8777", false},
      {"a\tb:80", false},
  };
  for (const Ca& ca : cac) {
    cfg.DiaChiWeb = "127.0.0.1:8777";
    web::TraLoi w = luu("vpn.moi:1", "1234", ca.vao, "");
    EXPECT_EQ(cfg.DiaChiWeb, ca.luu ? catKhoangTrang(ca.vao) : "127.0.0.1:8777") << ca.vao;
    EXPECT_EQ(tieuDe(w, "Location"), ca.luu ? daLuu() : daLuu("dia_chi_web")) << ca.vao;
    EXPECT_EQ(cfg.CongLang, 1234) << ca.vao;
  }
}

TEST_F(ThietLap, ShortPasswordIsRefusedAndEachRefusalIsNamedOnThePage) {
  std::string hash = cfg.AdminHash;
  struct Ca {
    std::string matKhau;
    bool doi;
  };
  // The length counts characters, not bytes: mậtkhẩu has 7 characters in 11 bytes and is refused,
  // and with a blank between its two words it has 8 and passes. An empty one asks for no change
  // and is no refusal.
  const Ca cac[] = {
      {"1234567", false}, {"mật khẩu", true}, {"mậtkhẩu", false}, {"12345678", true}, {"", false},
  };
  for (const Ca& ca : cac) {
    // Both are restored because an accepted password replaces the pair, and the next case again
    // gives cu as the current one.
    cfg.AdminSalt = "SALTSALTSALTSALT";
    cfg.AdminHash = hash;
    web::TraLoi w = luu("vpn.moi:1", "", "", ca.matKhau);
    EXPECT_EQ(cfg.AdminHash != hash, ca.doi) << ca.matKhau;
    bool tuChoi = !ca.doi && !ca.matKhau.empty();
    EXPECT_EQ(tieuDe(w, "Location"), tuChoi ? daLuu("mat_khau_moi") : daLuu()) << ca.matKhau;
  }

  // Three refusals in one save, named in the order cong_lang, dia_chi_web, mat_khau_moi, while the
  // endpoint is stored.
  web::TraLoi w = luu("vpn.moi:2", "0", "khong-cong", "ngan");
  EXPECT_EQ(tieuDe(w, "Location"), daLuu("cong_lang dia_chi_web mat_khau_moi"));
  EXPECT_EQ(cfg.DiemCuoi, "vpn.moi:2");
  const std::string thongBao[] = {
      "Cổng lắng nghe phải là số từ 1 đến 65535",
      "Địa chỉ web quản trị phải có dạng địa chỉ:cổng với cổng từ 1 đến 65535",
      "Mật khẩu mới phải có ít nhất 8 ký tự",
  };
  std::string trang = gui(get(tieuDe(w, "Location"))).than;
  for (const std::string& tb : thongBao) EXPECT_TRUE(co(trang, tb)) << tb;
  EXPECT_TRUE(co(trang, "Đã lưu thiết lập."));
  // The query is signed, but khac brings up no message of its own: it is passed over and the one
  // for dia_chi_web still shows.
  trang = gui(get(daLuu("dia_chi_web khac"))).than;
  EXPECT_FALSE(co(trang, thongBao[0]));
  EXPECT_TRUE(co(trang, thongBao[1]));
  EXPECT_FALSE(co(trang, thongBao[2]));
}

TEST_F(ThietLap, NewPasswordEndsEveryOtherSession) {
  // Opens a session and cuts the cookie out of the Set-Cookie header: name and token, without the
  // attributes from the first semicolon on.
  auto phienMoi = [this] {
    web::TraLoi w;
    ud.phien().taoPhien(w);
    std::string c = w.tieuDe.at(0).second;
    return c.substr(0, c.find(';'));
  };
  auto conSong = [this](const std::string& cookie) {
    web::YeuCau r;
    r.tieuDe.emplace_back("Cookie", cookie);
    return ud.phien().daDangNhap(r);
  };
  std::string cuaToi = phienMoi(), khac1 = phienMoi(), khac2 = phienMoi();

  // One request is used three times with new form values; it keeps its own cookie, so gui does not
  // add that of phien-thu.
  web::YeuCau r = post("/thietlap", {{"mat_khau_moi", "ngan"}, {"mat_khau_nhap_lai", "ngan"}});
  r.tieuDe.emplace_back("Cookie", cuaToi);
  gui(r);
  EXPECT_TRUE(conSong(khac1)) << "a refused password changes nothing";
  r.giaTriThan = {{"diem_cuoi", "vpn.cu:51820"}};
  gui(r);
  EXPECT_TRUE(conSong(khac1)) << "a save without a new password ends no session";

  r.giaTriThan = {{"mat_khau_moi", "mat khau moi"},
                  {"mat_khau_nhap_lai", "mat khau moi"},
                  {"mat_khau_hien_tai", "cu"}};
  // Signed for r's own session, which is why daLuu, made for phien-thu, would not match.
  EXPECT_EQ(tieuDe(gui(r), "Location"), "/thietlap?" + web::thamSoThongBao(r, "luu", "1"));
  EXPECT_TRUE(conSong(cuaToi));
  EXPECT_FALSE(conSong(khac1));
  EXPECT_FALSE(conSong(khac2));
}

TEST_F(ThietLap, TextsWithControlCharactersAreRefusedByNameButTheRestIsSaved) {
  // The line break inside the endpoint would put PostUp = x on a line of its own in a WireGuard
  // file, so the field is refused.
  web::TraLoi w = luu("vpn.moi:1\nPostUp = x", "1234", "127.0.0.1:9\r\n", "moi-mat-khau");
  EXPECT_EQ(tieuDe(w, "Location"), daLuu("diem_cuoi"));
  EXPECT_EQ(cfg.DiemCuoi, "vpn.cu:51820");
  // The line break was at the end and trimmed away: stored.
  EXPECT_EQ(cfg.DiaChiWeb, "127.0.0.1:9");
  EXPECT_EQ(cfg.CongLang, 1234);
  EXPECT_TRUE(kiemTraMatKhau("moi-mat-khau", cfg.AdminSalt, cfg.AdminHash));

  // The password is now moi-mat-khau. The calls from here on send an empty new one, so the
  // outdated default cu goes unread.
  w = luu("vpn.moi:1", "", "a\tb", "");
  EXPECT_EQ(tieuDe(w, "Location"), daLuu("dia_chi_web"));
  EXPECT_EQ(cfg.DiemCuoi, "vpn.moi:1");
  EXPECT_EQ(cfg.DiaChiWeb, "127.0.0.1:9");
  // U+0085, the next line control, and U+2028, the line separator, in UTF-8: breaks beyond the
  // ASCII ones are refused as well.
  w = luu("vpn.x\xc2\x85:1", "", "web\xe2\x80\xa8:1", "");
  EXPECT_EQ(tieuDe(w, "Location"), daLuu("diem_cuoi dia_chi_web"));
  EXPECT_EQ(cfg.DiemCuoi, "vpn.moi:1");
  EXPECT_EQ(cfg.DiaChiWeb, "127.0.0.1:9");

  // A refused endpoint is named on the page, as a refused port is.
  for (const char* diemCuoi : {"bad\x01host:51820", "x\xe2\x80\xa8y:1", "a\tb:1", "a\x7f:1"}) {
    cfg.CongLang = 51820;
    w = luu(diemCuoi, "4321", "", "");
    EXPECT_EQ(tieuDe(w, "Location"), daLuu("diem_cuoi")) << diemCuoi;
    EXPECT_EQ(cfg.DiemCuoi, "vpn.moi:1") << diemCuoi;
    EXPECT_EQ(cfg.CongLang, 4321) << "the other fields still save: " << diemCuoi;
    std::string trang = gui(get(tieuDe(w, "Location"))).than;
    EXPECT_TRUE(co(trang, "<div class=\"canhbao\" id=\"sai_diem_cuoi\">Điểm cuối phải có dạng"))
        << diemCuoi;
  }
}

TEST_F(ThietLap, SaveNoticesShowOnlyWhenThisProgramSignedThemForTheSession) {
  web::TraLoi w = luu("vpn.congty.vn", "0", "", "");
  const std::string noiDen = tieuDe(w, "Location");
  ASSERT_EQ(noiDen, daLuu("diem_cuoi cong_lang"));
  std::string trang = gui(get(noiDen)).than;
  EXPECT_TRUE(co(trang, "<div class=\"toast\">Đã lưu thiết lập.</div>"));
  EXPECT_TRUE(co(trang, "id=\"sai_diem_cuoi\""));
  EXPECT_TRUE(co(trang, "id=\"sai_cong_lang\""));

  // 8 is the length of &ky_luu=, and 7 below that of &ky_tb=. The signature is taken to be the
  // last parameter, as everything after that is kept.
  const std::string ky = noiDen.substr(noiDen.find("&ky_luu=") + 8);
  // Same length as the real one but a different first character, so it can never match by chance.
  const std::string kyKhac = std::string(ky.size(), ky[0] == '0' ? '1' : '0');
  // The same text signed for the failed save's notice.
  const std::string tb = web::thamSoThongBao(trongPhien(get("/")), "tb", "1");
  const std::string kyTb = tb.substr(tb.find("&ky_tb=") + 7);
  // The rows leave the signature out, change it, or alter one thing it covers: the session, the
  // list of names, or the notice it was made for.
  const struct {
    const char* moTa;
    std::string url, phien;
  } gia[] = {
      {"unsigned", "/thietlap?luu=1", "phien-thu"},
      {"unsigned refusals", "/thietlap?luu=1&sai=mat_khau_hien_tai&sai=diem_cuoi", "phien-thu"},
      {"unsigned, new form", "/thietlap?luu=1+mat_khau_hien_tai", "phien-thu"},
      {"another session's", noiDen, "phien-khac"},
      {"signature changed", "/thietlap?luu=1+diem_cuoi+cong_lang&ky_luu=" + kyKhac, "phien-thu"},
      {"a refusal added", "/thietlap?luu=1+diem_cuoi+cong_lang+mat_khau_hien_tai&ky_luu=" + ky,
       "phien-thu"},
      {"a refusal taken away", "/thietlap?luu=1+diem_cuoi&ky_luu=" + ky, "phien-thu"},
      {"another notice's signature", "/thietlap?luu=1&ky_luu=" + kyTb, "phien-thu"},
  };
  for (const auto& g : gia) {
    trang = gui(trongPhien(get(g.url), g.phien)).than;
    EXPECT_FALSE(co(trang, "Đã lưu thiết lập.")) << g.moTa;
    EXPECT_FALSE(co(trang, "class=\"canhbao\" id=\"sai_")) << g.moTa;
  }
}

TEST_F(ThietLap, OnlyAnExactPostFromThisSiteSaves) {
  std::string hash = cfg.AdminHash;
  const web::CapGiaTri form = {{"diem_cuoi", "vpn.la:1"},
                               {"cong_lang", "1"},
                               {"dia_chi_web", "0.0.0.0:80"},
                               {"mat_khau_moi", "la"},
                               {"mat_khau_nhap_lai", "la"}};
  // The method is compared exactly: post in lower case is not POST, and like the others here it
  // gets the page and saves nothing, form or not.
  for (const char* phuongThuc : {"post", "HEAD", "GET", "PUT"}) {
    web::YeuCau r = yeuCau(phuongThuc, "/thietlap", form);
    web::TraLoi w = gui(r);
    EXPECT_EQ(w.trangThai, 200) << phuongThuc;
    EXPECT_TRUE(co(w.than, "Thiết lập máy chủ VPN")) << phuongThuc;
  }
  web::YeuCau la = post("/thietlap", form);
  // The headers are replaced whole: Host still fits, but the Referer names another site. gui adds
  // the session cookie, so having a session is not enough to save.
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

TEST_F(ThietLap, PagesRenderedDuringSavesShowOneWholeState) {
  // Long values, so that a copy made while a save rewrites them would show
  // parts of both: endpoints of the longest host name.
  auto dai = [](char c, const char* cong) {
    // Three labels of 63, one of 61 and three dots make 189 + 61 + 3 = 253 characters.
    std::string nhan(63, c);
    return nhan + "." + nhan + "." + nhan + "." + std::string(61, c) + cong;
  };
  const std::string a = dai('a', ":1"), b = dai('b', ":2");
  std::atomic<bool> xong{false};
  std::thread luuLienTuc([&] {
    // The last round, i = 39, is odd and saves a, the value expected after the join.
    for (int i = 0; i < 40; ++i)
      luu(i % 2 ? a : b, std::to_string(1000 + i % 2), i % 2 ? a : b, "");
    // Set after the last save, so pages go on being made for as long as saves do.
    xong = true;
  });
  // The endpoint field's value: the old one, or all of a, or all of b.
  auto giaTriDiemCuoi = [](const std::string& html) {
    const std::string dau = "name=\"diem_cuoi\" value=\"";
    size_t i = html.find(dau);
    if (i == std::string::npos) return std::string("?");
    i += dau.size();
    return html.substr(i, html.find('"', i) - i);
  };
  int soTrang = 0;
  // At least one page is made even if the saves finish first.
  while (!xong || soTrang == 0) {
    std::string v = giaTriDiemCuoi(gui(get("/thietlap")).than);
    ++soTrang;
    if (v != a && v != b && v != "vpn.cu:51820") {
      ADD_FAILURE() << "page " << soTrang << ": " << v.substr(0, 80);
      // Leaves the loop, not the test, as the thread has to be joined before it is destroyed.
      break;
    }
  }
  luuLienTuc.join();
  EXPECT_EQ(cfg.DiemCuoi, a);
}

TEST_F(ThietLap, EndpointNeedsAHostAndAPortAsWireGuardReadsIt) {
  struct Ca {
    std::string vao;
    bool luu;
  };
  // Unlike the web address, an endpoint needs its host, so :51820 is refused. An IPv6 address
  // needs brackets: without them the last group and the port look alike. Letters beyond ASCII are
  // refused, while the xn-- form of such a name passes.
  const Ca cac[] = {
      {"vpn.congty.vn:51820", true},
      {" 203.0.113.7:443 ", true},
      {"[2001:db8::1]:51820", true},
      {"", true},  // not set yet, as the first start leaves it
      {"DAT-DIEM-CUOI-MAY-CHU:51820", true},
      {"vpn.congty.vn", false},
      {"vpn.congty.vn:", false},
      {"vpn.congty.vn:0", false},
      {"vpn.congty.vn:65536", false},
      {"2001:db8::1:51820", false},
      {"2001:db8::1", false},
      {"[2001:db8::1]", false},
      {":51820", false},
      {"vpn congty.vn:51820", false},
      {"xn--cngty-2sa.vn:51820", true},
      // WireGuard would read the rest of the line from '#' as a comment.
      {"x#y:51820", false},
      {"x=y:51820", false},
      {"công-ty.vn:51820", false},
  };
  for (const Ca& ca : cac) {
    cfg.DiemCuoi = "vpn.cu:51820";
    web::TraLoi w = luu(ca.vao, "1234", "", "");
    EXPECT_EQ(cfg.DiemCuoi, ca.luu ? catKhoangTrang(ca.vao) : "vpn.cu:51820") << ca.vao;
    EXPECT_EQ(tieuDe(w, "Location"), ca.luu ? daLuu() : daLuu("diem_cuoi")) << ca.vao;
    EXPECT_EQ(cfg.CongLang, 1234) << "the other fields still save: " << ca.vao;
    cfg.CongLang = 51820;
  }
  std::string trang = gui(get(daLuu("diem_cuoi"))).than;
  EXPECT_TRUE(co(trang,
                 "Điểm cuối phải có dạng tên miền/IP:cổng với cổng từ 1 đến 65535, ví dụ "
                 "vpn.congty.vn:51820 (địa chỉ IPv6 trong ngoặc vuông: "
                 "[2001:db8::1]:51820): giữ giá trị cũ."));
  EXPECT_FALSE(co(gui(get(daLuu())).than, "Điểm cuối phải"));
}

TEST_F(ThietLap, WebAddressMustBeOneThisMachineCanListenOn) {
  struct Ca {
    std::string vao;
    bool luu;
  };
  std::vector<Ca> cac = {
      {"127.0.0.2:8777", true},
      {"LOCALHOST:8777", true},
      {"0.0.0.0:8777", true},
      {"[::]:8777", true},
      {"[::1]:8777", true},
      {":8777", true},
      {"khongco.invalid:8777", false},
      {"192.0.2.1:8777", false},
      {"[2001:db8::1]:8777", false},
      {"may-khac:8777", false},
  };
  // Every address of this machine's interfaces is one it can listen on.
  KetQua<std::vector<std::string>> cuaMay = platform::diaChiCuaMay();
  ASSERT_FALSE(cuaMay.loi) << cuaMay.loi.text();
  for (const std::string& dc : cuaMay.giaTri) {
    cac.push_back({dc.find(':') == std::string::npos ? dc + ":8777" : "[" + dc + "]:8777", true});
  }
  for (const Ca& ca : cac) {
    cfg.DiaChiWeb = kiem_thu::kHost;
    web::TraLoi w = luu("vpn.moi:1", "1234", ca.vao, "");
    EXPECT_EQ(cfg.DiaChiWeb, ca.luu ? ca.vao : kiem_thu::kHost) << ca.vao;
    // The name dia_chi_web_may, not dia_chi_web, tells a well-formed address of some other machine
    // from a malformed one; each has its own message.
    EXPECT_EQ(tieuDe(w, "Location"), ca.luu ? daLuu() : daLuu("dia_chi_web_may")) << ca.vao;
    EXPECT_EQ(cfg.DiemCuoi, "vpn.moi:1") << ca.vao;
    cfg.DiemCuoi = "vpn.cu:51820";
  }
  std::string trang = gui(get(daLuu("dia_chi_web_may"))).than;
  EXPECT_TRUE(co(trang,
                 "Địa chỉ web quản trị phải là localhost hoặc một địa chỉ IP của chính máy "
                 "này (127.0.0.1, 0.0.0.0...): giữ giá trị cũ."));
  EXPECT_FALSE(co(trang, "phải có dạng địa chỉ:cổng"));
}

TEST_F(ThietLap, NewPasswordNeedsTheCurrentOneAndAWrongOneCountsAsAFailedLogin) {
  const std::string hash = cfg.AdminHash;
  // Sends the form from a fixed client address, because failures are counted by address.
  auto gui2 = [this](const web::CapGiaTri& form) {
    web::YeuCau r = post("/thietlap", form);
    r.diaChiKhach = "198.51.100.7";
    return gui(r);
  };
  auto soLanSai = [this] { return ud.gioiHan().soLanSai("198.51.100.7"); };
  struct Ca {
    const char* moTa;
    web::CapGiaTri form;
  };
  // The endpoint comes first in each form, as the loop reads form[0], and differs from row to row
  // so that each save shows. The rows must not outnumber the free tries of GioiHanDangNhap, or the
  // answer would be mat_khau_cho. The current password is compared as typed: cu with a blank after
  // it is wrong.
  const Ca sai[] = {
      {"missing",
       {{"diem_cuoi", "vpn.a:1"},
        {"mat_khau_moi", "mat khau moi"},
        {"mat_khau_nhap_lai", "mat khau moi"}}},
      {"empty",
       {{"diem_cuoi", "vpn.b:1"},
        {"mat_khau_moi", "mat khau moi"},
        {"mat_khau_nhap_lai", "mat khau moi"},
        {"mat_khau_hien_tai", ""}}},
      {"wrong",
       {{"diem_cuoi", "vpn.c:1"},
        {"mat_khau_moi", "mat khau moi"},
        {"mat_khau_nhap_lai", "mat khau moi"},
        {"mat_khau_hien_tai", "cu "}}},
      {"the new one",
       {{"diem_cuoi", "vpn.d:1"},
        {"mat_khau_moi", "mat khau moi"},
        {"mat_khau_nhap_lai", "mat khau moi"},
        {"mat_khau_hien_tai", "mat khau moi"}}},
  };
  int lan = 0;
  for (const Ca& ca : sai) {
    web::TraLoi w = gui2(ca.form);
    EXPECT_EQ(tieuDe(w, "Location"), daLuu("mat_khau_hien_tai")) << ca.moTa;
    EXPECT_EQ(cfg.AdminHash, hash) << ca.moTa;
    EXPECT_EQ(cfg.DiemCuoi, ca.form[0].second) << "the other fields still save: " << ca.moTa;
    // A missing or empty current password counts as a failure like a wrong one, so the count rises
    // by one with each row.
    EXPECT_EQ(soLanSai(), ++lan) << ca.moTa;
  }
  EXPECT_TRUE(co(gui(get(daLuu("mat_khau_hien_tai"))).than,
                 "Mật khẩu hiện tại trống hoặc không đúng: mật khẩu chưa đổi."));

  // No new password: the current one is not looked at.
  expectDaLuu(gui2({{"diem_cuoi", "vpn.e:1"}, {"mat_khau_hien_tai", "sai"}}));
  EXPECT_EQ(soLanSai(), lan);

  // Right: changed, and the address starts again from zero.
  expectDaLuu(gui2({{"mat_khau_moi", "mat khau moi"},
                    {"mat_khau_nhap_lai", "mat khau moi"},
                    {"mat_khau_hien_tai", "cu"}}));
  EXPECT_TRUE(kiemTraMatKhau("mat khau moi", cfg.AdminSalt, cfg.AdminHash));
  EXPECT_EQ(soLanSai(), 0);
}

TEST_F(ThietLap, AnAddressWaitingAfterFailedLoginsCannotChangeThePassword) {
  web::YeuCau r = post("/thietlap", {{"mat_khau_moi", "mat khau moi"},
                                     {"mat_khau_nhap_lai", "mat khau moi"},
                                     {"mat_khau_hien_tai", "cu"}});
  r.diaChiKhach = "198.51.100.8";
  // Failed logins from the same address, as the login page counts them.
  for (int i = 0; i < web::GioiHanDangNhap::kSoLanMien; ++i) {
    (void)ud.gioiHan().xinThu(web::khoaDiaChi(r.diaChiKhach));
  }
  const std::string hash = cfg.AdminHash;
  web::TraLoi w = gui(r);
  EXPECT_EQ(tieuDe(w, "Location"), daLuu("mat_khau_cho"));
  EXPECT_EQ(cfg.AdminHash, hash) << "not even the right password is checked";
  EXPECT_TRUE(
      co(gui(get(tieuDe(w, "Location"))).than,
         "Đã nhập sai mật khẩu quá nhiều lần: chờ một lát rồi thử lại; mật khẩu chưa đổi."));
  // Once the wait is over, the right password changes it.
  mt.themThoiGian(web::GioiHanDangNhap::kChoToiDaNs);
  expectDaLuu(gui(r));
  EXPECT_TRUE(kiemTraMatKhau("mat khau moi", cfg.AdminSalt, cfg.AdminHash));
}

TEST_F(ThietLap, APasswordOfBlanksOnlyIsRefused) {
  const std::string hash = cfg.AdminHash;
  // Each is 8 characters long, so the length rule lets it through and the rule on blanks has to
  // refuse it. The last one mixes two ideographic spaces, two no-break spaces and four plain ones.
  for (const std::string& trang :
       {std::string(8, ' '), std::string("\t\t\t\t\t\t\t\t"), std::string(" \t \t \t \t"),
        std::string("\xe3\x80\x80\xe3\x80\x80\xc2\xa0\xc2\xa0    ")}) {
    web::TraLoi w = luu("vpn.moi:1", "", "", trang);
    EXPECT_EQ(tieuDe(w, "Location"), daLuu("mat_khau_trang"));
    EXPECT_EQ(cfg.AdminHash, hash);
  }
  EXPECT_TRUE(co(gui(get(daLuu("mat_khau_trang"))).than,
                 "Mật khẩu mới không được chỉ gồm khoảng trắng: mật khẩu chưa đổi."));
  // Blanks inside a password are kept, as typed.
  expectDaLuu(luu("vpn.moi:1", "", "", " mat  khau "));
  EXPECT_TRUE(kiemTraMatKhau(" mat  khau ", cfg.AdminSalt, cfg.AdminHash));
}

TEST_F(ThietLap, ASaveWhoseApplyFailsIsKeptAndTheApplyErrorShown) {
  cai(kWg);
  cai(kSc);
  kichBan(kSc, "SERVICE_NAME: WireGuardTunnel$rededo\nSTATE : 4 RUNNING\n");
  // The service is reported running and wg then fails with status 1, so the apply fails after a
  // save that went through.
  kichBan(kWg, "", "giao dien hong", 1);
  web::TraLoi w = gui(trongPhien(post("/thietlap", {{"diem_cuoi", "vpn.moi:1"},
                                                    {"cong_lang", "443"},
                                                    {"dia_chi_web", ""},
                                                    {"mat_khau_moi", ""},
                                                    {"mat_khau_nhap_lai", ""}})));
  EXPECT_EQ(cfg.CongLang, 443) << "the save itself stands";
  std::string noiDen = tieuDe(w, "Location");
  // The save's own part comes first, unchanged, and the apply's error follows under a name of its
  // own, tb_luu, with blanks as + and colons as %3A.
  ASSERT_EQ(noiDen.rfind(daLuu() + "&tb_luu=Loi%3A+syncconf+loi%3A+", 0), 0u) << noiDen;
  std::string trang = gui(trongPhien(get(noiDen))).than;
  EXPECT_TRUE(co(trang, "<div class=\"toast loi\" role=\"alert\">Loi: syncconf loi: ")) << noiDen;
  EXPECT_TRUE(co(trang, "giao dien hong"));
  EXPECT_TRUE(co(trang, "Đã lưu thiết lập."));

  // Only a notice this program issued to this session is shown: not one of
  // another session, nor any text a link carries.
  EXPECT_FALSE(co(gui(trongPhien(get(noiDen), "phien-khac")).than, "giao dien hong"));
  EXPECT_FALSE(co(gui(trongPhien(get("/thietlap?luu=1&tb_luu=Loi%3A+Da+xong"))).than, "Da xong"));
  kichBan(kWg, "");
  expectDaLuu(luu("vpn.moi:1", "444", "", ""));
}

TEST_F(ThietLap, PageHasTheCurrentPasswordField) {
  std::string html = gui(get("/thietlap")).than;
  EXPECT_TRUE(co(html,
                 "<label for=\"mat_khau_hien_tai\">Mật khẩu hiện tại</label><input "
                 "type=\"password\" id=\"mat_khau_hien_tai\" name=\"mat_khau_hien_tai\" "
                 "value=\"\" autocomplete=\"current-password\">"));
}

TEST_F(ThietLap, AFailedSaveKeepsEverySettingAndThePageSaysWhy) {
  // A second session, opened only to see that a save that fails does not end it.
  web::TraLoi tao;
  ud.phien().taoPhien(tao);
  std::string khac = tao.tieuDe.at(0).second;
  khac = khac.substr(0, khac.find(';'));
  // Copied before hongLuu makes saves fail; the settings are compared with it afterwards.
  const CauHinh truoc = so.banSao();
  hongLuu();

  web::TraLoi w = gui(trongPhien(post("/thietlap", {{"diem_cuoi", "vpn.moi:51820"},
                                                    {"cong_lang", "1234"},
                                                    {"dia_chi_web", "127.0.0.1:9"},
                                                    {"mat_khau_moi", "mat khau moi"},
                                                    {"mat_khau_nhap_lai", "mat khau moi"},
                                                    {"mat_khau_hien_tai", "cu"}})));
  EXPECT_EQ(w.trangThai, 303);
  const std::string noiDen = tieuDe(w, "Location");
  // The error comes as tb, in place of luu, since no part of the form was kept.
  ASSERT_EQ(noiDen.rfind("/thietlap?tb=Loi", 0), 0u) << noiDen;
  EXPECT_EQ(cfg.DiemCuoi, truoc.DiemCuoi);
  EXPECT_EQ(cfg.CongLang, truoc.CongLang);
  EXPECT_EQ(cfg.DiaChiWeb, truoc.DiaChiWeb);
  EXPECT_EQ(cfg.AdminHash, truoc.AdminHash);
  web::YeuCau r;
  r.tieuDe.emplace_back("Cookie", khac);
  EXPECT_TRUE(ud.phien().daDangNhap(r)) << "the password did not change: no session ends";

  // The page shows the old values under the error notice, not "Đã lưu".
  std::string trang = gui(trongPhien(get(noiDen))).than;
  EXPECT_TRUE(co(trang, "<div class=\"toast loi\" role=\"alert\">Loi: ")) << trang;
  EXPECT_FALSE(co(trang, "Đã lưu thiết lập."));
  EXPECT_TRUE(co(trang, "value=\"vpn.cu:51820\""));
  // Only a notice this program issued to this session is shown.
  EXPECT_FALSE(co(gui(trongPhien(get(noiDen), "phien-khac")).than, "toast loi"));
  EXPECT_FALSE(co(gui(trongPhien(get("/thietlap?tb=Loi%3A+xin+chao"))).than, "xin chao"));
}

TEST_F(ThietLap, ANewPasswordTypedDifferentlyTwiceIsRefusedAloneAndNotCounted) {
  const std::string hash = cfg.AdminHash;
  const struct {
    const char* moTa;
    std::string nhapLai;
  } cac[] = {{"different", "mat khau moj"}, {"missing", ""}, {"trailing blank", "mat khau moi "}};
  for (const auto& c : cac) {
    // The first letter of moTa makes the endpoint, vpn.d:1, vpn.m:1 and vpn.t:1, so each row's
    // save can be seen.
    web::TraLoi w = gui(post("/thietlap", {{"diem_cuoi", std::string("vpn.") + c.moTa[0] + ":1"},
                                           {"mat_khau_moi", "mat khau moi"},
                                           {"mat_khau_nhap_lai", c.nhapLai},
                                           {"mat_khau_hien_tai", "cu"}}));
    EXPECT_EQ(tieuDe(w, "Location"), daLuu("mat_khau_nhap_lai")) << c.moTa;
    EXPECT_EQ(cfg.AdminHash, hash) << c.moTa;
    EXPECT_EQ(cfg.DiemCuoi, std::string("vpn.") + c.moTa[0] + ":1") << c.moTa << ": the rest saved";
  }
  // These requests set no client address, so the count to look at is that of the empty one.
  EXPECT_EQ(ud.gioiHan().soLanSai(web::khoaDiaChi("")), 0) << "a typo is no failed login";
  EXPECT_TRUE(co(gui(get(daLuu("mat_khau_nhap_lai"))).than,
                 "<div class=\"canhbao\" id=\"sai_mat_khau_nhap_lai\">Hai lần nhập mật khẩu mới "
                 "không khớp nhau: mật khẩu chưa đổi.</div>"));
  EXPECT_TRUE(
      co(gui(get("/thietlap")).than,
         "type=\"password\" id=\"mat_khau_nhap_lai\" name=\"mat_khau_nhap_lai\" value=\"\""));
}

TEST_F(ThietLap, EveryPageAsksForTheChangeUntilTheInitialPasswordIsChanged) {
  // The note with the initial password; the banner is expected for as long as it exists.
  ASSERT_FALSE(platform::ghiFile(file("mat-khau-ban-dau.txt"), "Mat khau: cu\r\n", 0600, false));
  std::string id = them("A");
  // Checks three pages made by separate handlers. w is replaced by a new answer before each, so
  // text of the page before cannot satisfy the search.
  auto trangCo = [&](bool can) {
    const std::string banner = "Bạn vẫn đang dùng mật khẩu ban đầu";
    web::TraLoi w = gui(get("/thietlap"));
    EXPECT_EQ(co(w.than, banner), can) << "settings";
    w = web::TraLoi();
    web::xuLyBang(ud, trongPhien(get("/")), w);
    EXPECT_EQ(co(w.than, banner), can) << "dashboard";
    EXPECT_EQ(co(w.than, "<a href=\"/thietlap#mat_khau_moi\">"), can) << "links to the form";
    w = web::TraLoi();
    web::xuLyXem(ud, get("/xem?id=" + id), w);
    EXPECT_EQ(co(w.than, banner), can) << "view";
  };
  trangCo(true);
  // Refused changes leave it.
  luu("vpn.cu:51820", "", "", "mat khau moi", "sai");
  trangCo(true);
  expectDaLuu(luu("vpn.cu:51820", "", "", "mat khau moi"));
  EXPECT_FALSE(platform::thongTin(file("mat-khau-ban-dau.txt")).giaTri.laFileThuong)
      << "the note is deleted once its password is changed";
  trangCo(false);
}

}  // namespace
