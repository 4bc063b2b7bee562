// Refused and failed changing actions say why: back to the dashboard with
// "Loi: " and the error in `tb`, shown in the error style; and the expiry
// date's own action on the view page.
#include "trang/thong_bao.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "data/het_han.h"
#include "trang/trang_web.h"

namespace {

using kiem_thu::TrangWeb;

// The search is by bytes and is exact, so accents, case and attribute order in the expected text
// must match the page. Many callers leave the end of the expected text open on purpose, to match
// only the part that matters.
bool co(const std::string& s, const std::string& phan) { return s.find(phan) != std::string::npos; }

using XuLy = std::function<void(web::UngDungWeb&, const web::YeuCau&, web::TraLoi&)>;

// Fixture for the notice tests. It calls the web handlers directly, with no routing, and compares
// their replies with the state the base class holds: `cfg` for the clients in memory, `so` for
// changing them outside the web handlers, `ud` for what the handlers need.
class ThongBao : public TrangWeb {
 protected:
  // The action from a logged-in browser, whose session signs the notice.
  web::TraLoi chay(const XuLy& xuLy, const web::YeuCau& r) {
    web::TraLoi w;
    xuLy(ud, trongPhien(r), w);
    return w;
  }
  static std::string thongBao(const web::TraLoi& w) { return thongBaoCua(w); }
  // Returns a copy, so a result is a snapshot and has to be fetched again after each action. The
  // lookup is dereferenced without a check, so the id must still be in `cfg`; don't use it after a
  // delete.
  MayKhach may(const std::string& id) { return *timMayKhach(cfg, id); }
  // The dashboard for a logged-in browser.
  std::string bang(const std::string& url) {
    // No notice cookie is added here, so a notice on the returned page can only come from the URL.
    // Tests that need the cookie build their own request.
    web::TraLoi w;
    web::xuLyBang(ud, trongPhien(get(url)), w);
    return w.than;
  }
};

// The actions share one signature so that a table row can hold any of them next to its form.
const XuLy kThem = web::xuLyThem;
// Unlock and lock are one handler with a flag, and these wrappers fix that flag: true switches the
// client on, false off.
const XuLy kBat = [](web::UngDungWeb& ud, const web::YeuCau& r, web::TraLoi& w) {
  web::xuLyBatTat(ud, r, w, true);
};
const XuLy kTat = [](web::UngDungWeb& ud, const web::YeuCau& r, web::TraLoi& w) {
  web::xuLyBatTat(ud, r, w, false);
};
const XuLy kXoa = web::xuLyXoa;
const XuLy kHetHan = web::xuLyHetHan;

TEST_F(ThongBao, EveryRefusedChangeGoesHomeWithItsReason) {
  // Two clients are set up for the table: this one is locked and past its date, so unlocking it
  // must be refused, while "A" stays on with no date. The date is written straight into `cfg`
  // because the web action refuses a past one.
  std::string hetHan = them("het han");
  ASSERT_FALSE(datBat(so, hetHan, false));
  { timMayKhach(cfg, hetHan)->HetHan = ThoiDiem::docRfc3339("2020-01-01T00:00:00Z").giaTri; }
  std::string a = them("A");
  // Each row is one refused request and its exact reason. A name of only blanks counts as missing,
  // and 201 characters is one above the limit of 200. The control character literal is split in
  // two because "\x01B" would be read as the single escape 0x1B. The last row leaves `het_han` out
  // altogether, which is refused when changing a date.
  const struct {
    const char* moTa;
    XuLy xuLy;
    web::CapGiaTri form;
    std::string loi;
  } bang[] = {
      {"empty name", kThem, {{"ten", " \t "}}, "thieu ten"},
      {"control character",
       kThem,
       {{"ten",
         "A\x01"
         "B"}},
       "ten co ky tu dieu khien"},
      {"too long a name",
       kThem,
       {{"ten", std::string(201, 'x')}},
       "ten qua dai (toi da 200 ky tu)"},
      {"control in note",
       kThem,
       {{"ten", "A"}, {"ghi_chu", "x\ny"}},
       "ghi chu co ky tu dieu khien"},
      {"malformed date",
       kThem,
       {{"ten", "B"}, {"het_han", "31/12/2026"}},
       "ngay het han khong dung dang nam-thang-ngay gio:phut"},
      {"past date", kThem, {{"ten", "B"}, {"het_han", "2020-01-01T00:00"}}, "ngay het han da qua"},
      {"lock unknown", kTat, {{"id", "khong-co"}}, "khong thay may khach"},
      {"unlock unknown", kBat, {{"id", ""}}, "khong thay may khach"},
      {"delete unknown", kXoa, {{"id", "khong-co"}}, "khong thay may khach"},
      {"unlock expired",
       kBat,
       {{"id", hetHan}},
       "may khach da het han, hay doi ngay het han truoc khi mo khoa"},
      {"date of unknown",
       kHetHan,
       {{"id", "x"}, {"het_han", "2999-01-01T00:00"}},
       "khong thay may khach"},
      {"past date change",
       kHetHan,
       {{"id", a}, {"het_han", "2001-01-01T00:00"}},
       "ngay het han da qua"},
      {"malformed date change",
       kHetHan,
       {{"id", a}, {"het_han", "mai"}},
       "ngay het han khong dung dang nam-thang-ngay gio:phut"},
      {"date missing", kHetHan, {{"id", a}}, "khong thay ngay het han"},
  };
  // The path "/x" plays no part, since the handler is called directly. `moTa` names the failing
  // row in the output.
  for (const auto& c : bang) {
    web::TraLoi w = chay(c.xuLy, post("/x", c.form));
    EXPECT_EQ(w.trangThai, 303) << c.moTa;
    EXPECT_EQ(thongBao(w), "Loi: " + c.loi) << c.moTa;
  }
  // After all the refusals nothing may have moved: still two clients, the expired one still
  // locked, and "A" still on and without a date.
  EXPECT_EQ(cfg.Peers.size(), 2u);
  EXPECT_FALSE(may(hetHan).Bat);
  EXPECT_TRUE(may(a).Bat);
  EXPECT_FALSE(may(a).HetHan.has_value());
}

TEST_F(ThongBao, AFullAddressRangeIsTold) {
  for (int i = 2; i <= 254; ++i) {
    MayKhach m;
    m.Id = "m" + std::to_string(i);
    m.DiaChiVPN = "10.0.0." + std::to_string(i);
    cfg.Peers.push_back(m);
  }
  cfg.DiaChiMC = "10.0.0.1";
  web::TraLoi w = chay(kThem, post("/them", {{"ten", "Thua"}}));
  EXPECT_EQ(thongBao(w), "Loi: het dia chi VPN trong dai");
  EXPECT_EQ(cfg.Peers.size(), 253u);
}

TEST_F(ThongBao, AChangeWhoseApplyFailsIsKeptAndTheApplyErrorTold) {
  cai(kWg);
  cai(kSc);
  // The service is reported as running while the WireGuard tool is scripted to fail with status 1
  // and an error text. Both scripts must be in place before the action is run.
  kichBan(kSc, "SERVICE_NAME: WireGuardTunnel$rededo\nSTATE : 4 RUNNING\n");
  kichBan(kWg, "", "giao dien hong", 1);
  web::TraLoi w = chay(kThem, post("/them", {{"ten", "Moi"}}));
  EXPECT_EQ(cfg.Peers.size(), 1u) << "the add itself stands";
  EXPECT_TRUE(co(thongBao(w), "nạp vào WireGuard lỗi: syncconf loi: ")) << thongBao(w);
  EXPECT_TRUE(co(thongBao(w), "giao dien hong"));

  // The id is created by the add, so it has to be read back from `cfg` before the client can be
  // locked.
  std::string id = cfg.Peers[0].Id;
  w = chay(kTat, post("/tat", {{"id", id}}));
  EXPECT_FALSE(may(id).Bat);
  EXPECT_TRUE(co(thongBao(w), "nạp vào WireGuard lỗi: syncconf loi: ")) << thongBao(w);

  // From here the tool answers without an error, so the same client can be unlocked and then
  // deleted. The delete comes last because it removes the id the other action needs.
  kichBan(kWg, "");
  EXPECT_EQ(tieuDe(chay(kBat, post("/bat", {{"id", id}})), "Location"), "/");
  EXPECT_EQ(tieuDe(chay(kXoa, post("/xoa", {{"id", id}})), "Location"), "/");
}

// The style depends on the text starting with exactly "Loi:". A lower-case "loi:" or a space in
// front gives the success box, while "Loi:" with nothing after it is still an error.
TEST_F(ThongBao, ErrorNoticesTakeTheErrorStyleOthersTheSuccessBox) {
  const struct {
    const char* tb;
    const char* the;
  } cac[] = {
      {"Loi%3A+thieu+ten", "<div class=\"toast loi\" role=\"alert\">Loi: thieu ten</div>"},
      {"Loi%3A", "<div class=\"toast loi\" role=\"alert\">Loi:</div>"},
      {"Da+cap+nhat", "<div class=\"toast\" role=\"status\">Da cap nhat</div>"},
      {"loi%3A+chu+thuong", "<div class=\"toast\" role=\"status\">loi: chu thuong</div>"},
      {"+Loi%3A+sau+khoang+trang",
       "<div class=\"toast\" role=\"status\"> Loi: sau khoang trang</div>"},
  };
  for (const auto& c : cac) {
    // The flag makes "+" decode to a space, so "Loi%3A+thieu+ten" becomes "Loi: thieu ten". The
    // notice URL is then built for the same default session that `bang` uses to open it.
    std::string tb = web::giaiMaPhanTram(c.tb, true);
    std::string html = bang(web::duongDanThongBao(trongPhien(get("/")), tb));
    EXPECT_TRUE(co(html, c.the)) << c.tb;
  }
  // The closing quote is left off so that this rules out both "toast" and "toast loi".
  EXPECT_FALSE(co(bang("/"), "class=\"toast"));
}

TEST_F(ThongBao, TheViewPageSetsChangesAndClearsTheDate) {
  std::string id = them("A");
  std::string html;
  {
    web::TraLoi w;
    web::xuLyXem(ud, get("/xem?id=" + id), w);
    html = w.than;
  }
  EXPECT_TRUE(co(html, "<form method=\"post\" action=\"/hethan\""));
  // With no date set the field is present but empty, and the button for clearing it is not
  // offered.
  EXPECT_TRUE(co(html, "name=\"het_han\" value=\"\""));
  EXPECT_FALSE(co(html, "Bỏ hạn")) << "nothing to clear";

  web::TraLoi w = chay(kHetHan, post("/hethan", {{"id", id}, {"het_han", "2999-03-04T05:06"}}));
  EXPECT_EQ(tieuDe(w, "Location"), "/");
  // An assertion that stops the test is needed here, because the next lines dereference the date.
  ASSERT_TRUE(may(id).HetHan.has_value());
  EXPECT_EQ(giaTriONgay(*may(id).HetHan), "2999-03-04T05:06");
  // The offset is compared with the one the machine's zone has at that date, not the one in force
  // today. The two can differ where clocks change during the year.
  EXPECT_EQ(may(id).HetHan->lechGiay, lechMuiGioMay(mt)(*may(id).HetHan))
      << "local time of that date";

  // `w` is reused and still carries the redirect's headers, so only its body is checked. The field
  // keeps the form's own format, 2999-03-04T05:06, while the visible text puts the day first:
  // 04/03/2999 05:06.
  web::xuLyXem(ud, get("/xem?id=" + id), w);
  EXPECT_TRUE(co(w.than, "name=\"het_han\" value=\"2999-03-04T05:06\""));
  EXPECT_TRUE(co(w.than, "Hạn dùng đến 04/03/2999 05:06"));
  EXPECT_TRUE(co(w.than, ">Bỏ hạn</button>"));
  EXPECT_TRUE(co(bang("/"), "Hạn dùng đến 04/03/2999 05:06"));

  // The clear button wins over a date sent with it.
  w = chay(kHetHan, post("/hethan", {{"id", id}, {"het_han", "2999-01-01T00:00"}, {"bo", "1"}}));
  EXPECT_EQ(tieuDe(w, "Location"), "/");
  // `bo` was sent along with a valid date, so an empty value here proves that the date was ignored
  // and not saved.
  EXPECT_FALSE(may(id).HetHan.has_value());
  EXPECT_FALSE(co(bang("/"), "Hạn dùng đến"));
}

TEST_F(ThongBao, AddTakesAnOptionalDate) {
  // An empty `het_han` on an add means no date and is not treated as a malformed one, so a form
  // whose date field is left blank still works.
  web::TraLoi w = chay(kThem, post("/them", {{"ten", "A"}, {"het_han", ""}}));
  EXPECT_EQ(tieuDe(w, "Location"), "/");
  w = chay(kThem, post("/them", {{"ten", "B"}, {"het_han", "2999-12-31T23:59"}}));
  EXPECT_EQ(tieuDe(w, "Location"), "/");
  // Stops the test before the two clients are indexed. Index 0 is "A" and index 1 is "B", as adds
  // go to the end of the list.
  ASSERT_EQ(cfg.Peers.size(), 2u);
  EXPECT_FALSE(cfg.Peers[0].HetHan.has_value());
  ASSERT_TRUE(cfg.Peers[1].HetHan.has_value());
  EXPECT_EQ(hienThiNgay(*cfg.Peers[1].HetHan), "31/12/2999 23:59");
  // Checks the saved file as well as memory. Seconds are filled in as 00, and the expected text
  // has no closing quote, so whatever follows the seconds is left unchecked.
  EXPECT_TRUE(co(kiem_thu::docHet(file("rededo.json")), "\"het_han\": \"2999-12-31T23:59:00"));
}

// Three states must look different: locked with a past date, locked by hand with a date still
// ahead, and on with a date still ahead. Only the first gets the expired badge, and it gets that
// instead of the plain locked mark.
TEST_F(ThongBao, TheDashboardMarksClientsLockedByTheirDate) {
  std::string hetHan = them("Het han");
  std::string tuTay = them("Khoa tay");
  std::string conHan = them("Con han");
  {
    // Dates and locks are set directly in `cfg`, since a past date cannot be entered through the
    // web action.
    timMayKhach(cfg, hetHan)->HetHan = ThoiDiem::docRfc3339("2020-01-01T00:00:00+07:00").giaTri;
    timMayKhach(cfg, hetHan)->Bat = false;
    timMayKhach(cfg, tuTay)->HetHan = ThoiDiem::docRfc3339("2999-01-01T00:00:00+07:00").giaTri;
    timMayKhach(cfg, tuTay)->Bat = false;
    timMayKhach(cfg, conHan)->HetHan = ThoiDiem::docRfc3339("2999-01-01T00:00:00+07:00").giaTri;
  }
  std::string html = bang("/");
  // Cuts the page from the client's bold name to the end of its table row, so a badge in another
  // client's row cannot satisfy or spoil a check. Anything in the row before the name is not
  // included.
  auto dong = [&](const std::string& ten) {
    size_t dau = html.find("<b>" + ten + "</b>");
    EXPECT_NE(dau, std::string::npos) << ten;
    return html.substr(dau, html.find("</tr>", dau) - dau);
  };
  EXPECT_TRUE(co(dong("Het han"), "<span class=\"badge hethan\">Hết hạn</span>"));
  EXPECT_TRUE(co(dong("Het han"), "Hạn dùng đến 01/01/2020 00:00"));
  EXPECT_FALSE(co(dong("Het han"), "Đã khóa"));
  EXPECT_TRUE(co(dong("Khoa tay"), "Đã khóa"));
  EXPECT_FALSE(co(dong("Khoa tay"), "badge hethan"));
  EXPECT_FALSE(co(dong("Con han"), "badge hethan"));
  EXPECT_TRUE(co(dong("Con han"), "Offline"));
}

// --- the action notices' cookie ---

TEST_F(ThongBao, EveryActionNamesItsClientInAGreenNoticeAndMarksItsRow) {
  std::string a = them("Kế toán");
  std::string b = them("Kho");
  // The rows run in order and build on each other: the lock comes before the unlock, the date is
  // set before it is cleared, and the delete expects the name "Kho Bắc" given by the rename just
  // above it. Reordering them breaks the expected texts. The added name is sent with blanks around
  // it and must be reported without them.
  const struct {
    const char* moTa;
    XuLy xuLy;
    web::CapGiaTri form;
    std::string chu;
    std::string id;  // the row marked; "" for none
  } cac[] = {
      {"add", kThem, {{"ten", " Chi nhánh Huế "}}, "Đã thêm «Chi nhánh Huế»", "moi"},
      {"lock", kTat, {{"id", a}}, "Đã khóa «Kế toán»", a},
      {"unlock", kBat, {{"id", a}}, "Đã mở khóa «Kế toán»", a},
      {"expiry",
       kHetHan,
       {{"id", a}, {"het_han", "2999-01-02T03:04"}},
       "Đã lưu hạn dùng của «Kế toán»",
       a},
      {"expiry cleared", kHetHan, {{"id", a}, {"bo", "1"}}, "Đã lưu hạn dùng của «Kế toán»", a},
      {"name",
       web::xuLySua,
       {{"id", b}, {"ten", "Kho Bắc"}},
       "Đã lưu tên và ghi chú của «Kho Bắc»",
       b},
      {"delete", kXoa, {{"id", b}}, "Đã xóa «Kho Bắc»", ""},
  };
  for (const auto& c : cac) {
    web::TraLoi w = chay(c.xuLy, post("/x", c.form));
    EXPECT_EQ(w.trangThai, 303) << c.moTa;
    EXPECT_EQ(tieuDe(w, "Location"), "/") << c.moTa << ": the redirect stays bare";
    std::optional<web::ThongBaoViec> tb = thongBaoViec(w);
    ASSERT_TRUE(tb) << c.moTa;
    EXPECT_EQ(tb->chu, c.chu) << c.moTa;
    EXPECT_EQ(tb->loai, web::LoaiThongBao::ThanhCong) << c.moTa;
    // "moi" stands for the client just added, whose id is unknown when the table is built. The add
    // appends, so it is the last in the list.
    std::string id = c.id == "moi" ? cfg.Peers.back().Id : c.id;
    EXPECT_EQ(tb->id, id) << c.moTa;

    // The next dashboard shows it once, green, with that row marked, and
    // clears the cookie.
    web::YeuCau r = trongPhien(get("/"));
    std::string cookie = tieuDe(w, "Set-Cookie");
    // A browser sends back only name=value, so everything from the first semicolon, the
    // attributes, is dropped.
    r.tieuDe.emplace_back("Cookie", cookie.substr(0, cookie.find(';')));
    web::TraLoi trang;
    web::xuLyBang(ud, r, trang);
    EXPECT_TRUE(co(trang.than, "<div class=\"toast\" role=\"status\">" + c.chu + "</div>"))
        << c.moTa;
    // After a delete the id is empty and there is no row to mark, so the marked row must be
    // absent. In the other cases it must be present.
    EXPECT_EQ(co(trang.than, "<tr id=\"may-" + id + "\" class=\"vua-doi\">"), !id.empty())
        << c.moTa;
    // Max-Age=0 makes the browser drop the cookie, so the notice does not return on the next load.
    // The path must be the one the cookie was set with, or it would not be removed.
    EXPECT_EQ(tieuDe(trang, "Set-Cookie"),
              "rededo_tb=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict")
        << c.moTa;
    EXPECT_FALSE(co(bang("/"), c.chu)) << c.moTa << ": a reload without the cookie";
  }
}

TEST_F(ThongBao, TheCookieIsShortLivedHttpOnlyStrictAndHoldsNoRawText) {
  // The name holds a semicolon, quotes, a comma and spaces, which would end or corrupt a cookie
  // value if they were written as they are.
  web::TraLoi w = chay(kThem, post("/them", {{"ten", "A; b=\"c\", d"}}));
  std::string cookie = tieuDe(w, "Set-Cookie");
  // `rfind` with position 0 can match only at the start, so this is a prefix test. The prefix is
  // 10 characters long, which is where the 10 in the cut below comes from.
  ASSERT_EQ(cookie.rfind("rededo_tb=", 0), 0u) << cookie;
  EXPECT_TRUE(co(cookie, "; Path=/; Max-Age=60; HttpOnly; SameSite=Strict")) << cookie;
  std::string giaTri = cookie.substr(10, cookie.find(';') - 10);
  EXPECT_EQ(giaTri.find_first_of(" ;,\"\\"), std::string::npos) << giaTri;
  EXPECT_EQ(thongBaoCua(w), "Đã thêm «A; b=\"c\", d»");

  // A very long error text is cut, never the cookie broken.
  web::ThongBaoViec dai{web::LoaiThongBao::Loi, std::string(3000, 'x') + "Ầ", "id"};
  // The oversized notice is written straight to a reply, without an action, so its length is under
  // the test's control.
  web::TraLoi w2;
  web::datThongBao(trongPhien(post("/x")), w2, dai);
  // Browsers commonly limit a cookie to about 4096 bytes and drop a larger one whole, which would
  // lose the notice.
  EXPECT_LT(tieuDe(w2, "Set-Cookie").size(), 4000u);
  std::optional<web::ThongBaoViec> doc = thongBaoViec(w2);
  ASSERT_TRUE(doc);
  // The cut text must still be readable and signed correctly: exactly the allowed number of
  // characters, then an ellipsis to show that something is gone.
  EXPECT_EQ(doc->chu, std::string(web::kDoDaiThongBaoToiDa, 'x') + "…");
}

TEST_F(ThongBao, OnlyANoticeSignedForThisSessionIsShown) {
  web::TraLoi w = chay(kThem, post("/them", {{"ten", "Thật"}}));
  std::string cookie = tieuDe(w, "Set-Cookie");
  std::string giaTri = cookie.substr(10, cookie.find(';') - 10);
  // The signature is what follows the last dot of the value. It is taken off here so that it can
  // be put under altered content.
  std::string ky = giaTri.substr(giaTri.rfind('.') + 1);
  // Only the untouched value in the session it was issued for may be shown. The other rows change
  // one thing each: the session, the text, the leading kind letter, the signature being there at
  // all, or the whole value.
  const struct {
    const char* moTa;
    std::string cookie;
    std::string phien;
    bool hien;
  } cac[] = {
      {"as issued", giaTri, "phien-thu", true},
      {"another session", giaTri, "phien-khac", false},
      {"another text under the signature", "x..Gi%E1%BA%A3." + ky, "phien-thu", false},
      {"another kind under the signature", "d" + giaTri.substr(1), "phien-thu", false},
      {"no signature", giaTri.substr(0, giaTri.rfind('.')), "phien-thu", false},
      {"garbage", "abc", "phien-thu", false},
  };
  for (const auto& c : cac) {
    web::YeuCau r = trongPhien(get("/"), c.phien);
    r.tieuDe.emplace_back("Cookie", "rededo_tb=" + c.cookie);
    web::TraLoi trang;
    web::xuLyBang(ud, r, trang);
    EXPECT_EQ(co(trang.than, "Đã thêm «Thật»"), c.hien) << c.moTa;
    // "Giả" is the decoded form of the text in the altered row, so this catches a notice shown
    // despite a signature that does not match.
    EXPECT_FALSE(co(trang.than, "Giả")) << c.moTa;
    // A rejected cookie is cleared too, otherwise the browser would keep sending it until it
    // expired.
    EXPECT_TRUE(co(tieuDe(trang, "Set-Cookie"), "Max-Age=0")) << c.moTa << ": cleared anyway";
  }
}

TEST_F(ThongBao, ASavedChangeWhoseApplyFailsSaysBothWhatIsKeptAndWhatToDo) {
  std::string a = them("Kế toán");
  cai(kWg);
  cai(kSc);
  kichBan(kSc, "SERVICE_NAME: WireGuardTunnel$rededo\nSTATE : 4 RUNNING\n");
  kichBan(kWg, "", "giao dien hong", 1);
  // The notice is checked in three parts: a start saying what was done and that it is saved, the
  // tool's own error in the middle, and an end telling the user which button to press.
  const std::string sau = " (thay đổi đã được lưu), nhưng nạp vào WireGuard lỗi: syncconf loi: ";
  const std::string viec = ". Bấm \"Áp dụng\" để nạp lại.";
  web::TraLoi w = chay(kTat, post("/tat", {{"id", a}}));
  std::optional<web::ThongBaoViec> tb = thongBaoViec(w);
  ASSERT_TRUE(tb);
  EXPECT_FALSE(may(a).Bat) << "the lock is kept";
  EXPECT_EQ(tb->loai, web::LoaiThongBao::Loi);
  EXPECT_EQ(tb->chu.rfind("Đã khóa «Kế toán»" + sau, 0), 0u) << tb->chu;
  EXPECT_TRUE(co(tb->chu, "giao dien hong")) << tb->chu;
  // Compares the last `viec.size()` bytes, so the advice must close the notice, after the error
  // text.
  EXPECT_EQ(tb->chu.substr(tb->chu.size() - viec.size()), viec) << tb->chu;

  // This reply goes straight into `tb` so that `w` keeps the lock's reply, whose cookie is used
  // for the dashboard below.
  tb = thongBaoViec(chay(kThem, post("/them", {{"ten", "Mới"}})));
  ASSERT_TRUE(tb);
  EXPECT_EQ(tb->chu.rfind("Đã thêm «Mới»" + sau, 0), 0u) << tb->chu;
  EXPECT_EQ(cfg.Peers.size(), 2u);

  // The dashboard shows it as an alert.
  web::YeuCau r = trongPhien(get("/"));
  std::string cookie = tieuDe(w, "Set-Cookie");
  r.tieuDe.emplace_back("Cookie", cookie.substr(0, cookie.find(';')));
  web::TraLoi trang;
  web::xuLyBang(ud, r, trang);
  EXPECT_TRUE(co(trang.than, "<div class=\"toast loi\" role=\"alert\">Đã khóa «Kế toán»"));
}

TEST_F(ThongBao, ANameLikeAnotherIsAcceptedWithAnOrangeNotice) {
  them("Công ty A");
  // Names are matched without regard to case or accents, so "CÔNG TY Á" meets "Công ty A". Spaces
  // do count: "Công tyA" is a different name. A match only changes the kind of notice; the client
  // is added either way.
  const struct {
    const char* ten;
    bool trung;
  } cac[] = {
      {"cong ty a", true},  {"CÔNG TY Á", true}, {"Công ty A", true},
      {"Công ty B", false}, {"Công tyA", false},
  };
  for (const auto& c : cac) {
    web::TraLoi w = chay(kThem, post("/them", {{"ten", c.ten}}));
    std::optional<web::ThongBaoViec> tb = thongBaoViec(w);
    ASSERT_TRUE(tb) << c.ten;
    EXPECT_EQ(tb->loai, c.trung ? web::LoaiThongBao::CanhBao : web::LoaiThongBao::ThanhCong)
        << c.ten;
    EXPECT_EQ(tb->chu.rfind("Đã thêm «" + std::string(c.ten) + "»", 0), 0u) << tb->chu;
    // The warning must name the existing client as it is stored, not as the new name was typed.
    EXPECT_EQ(co(tb->chu, "trùng với máy khách «Công ty A» đã có"), c.trung) << tb->chu;
    // Each is kept apart again, so the next case meets only the first.
    if (cfg.Peers.size() > 1) {
      // A false result means that the removal gave no error. If it failed, later rows could match
      // a leftover client instead of "Công ty A", so the test stops.
      ASSERT_FALSE(xoaMayKhach(so, cfg.Peers.back().Id));
    }
  }
  // The loop has removed its additions, so this repeats a similar name to get a fresh cookie for
  // the dashboard. A warning there has its own box, with the role "status" and not the "alert"
  // used for errors.
  web::TraLoi w = chay(kThem, post("/them", {{"ten", "cong ty a"}}));
  web::YeuCau r = trongPhien(get("/"));
  std::string cookie = tieuDe(w, "Set-Cookie");
  r.tieuDe.emplace_back("Cookie", cookie.substr(0, cookie.find(';')));
  web::TraLoi trang;
  web::xuLyBang(ud, r, trang);
  EXPECT_TRUE(co(trang.than, "<div class=\"canhbao\" role=\"status\">Đã thêm «cong ty a»"));
}

}  // namespace
