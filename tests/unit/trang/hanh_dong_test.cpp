// The client actions: add, lock, unlock, delete, apply, view and download,
// and the same-site rule of the changing ones.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "data/cau_hinh_wg.h"
#include "may_chu/nguon_yeu_cau.h"
#include "trang/thong_bao.h"
#include "trang/trang_web.h"

namespace {

using kiem_thu::TrangWeb;

// An empty phan is found in any text, so a check with one would prove nothing.
bool co(const std::string& s, const std::string& phan) { return s.find(phan) != std::string::npos; }

// Shared ground for the action tests. A request goes straight to a handler, and the test then
// looks at three results: the response, the client records in cfg, and the server file that an
// apply writes.
class HanhDong : public TrangWeb {
 protected:
  // Runs one handler with a fresh response, so no header of an earlier call can satisfy a later
  // check. It fits handlers with exactly three parameters; xuLyBatTat takes a fourth, the lock
  // state, and is called directly instead.
  web::TraLoi chay(void (*xuLy)(web::UngDungWeb&, const web::YeuCau&, web::TraLoi&),
                   const web::YeuCau& r) {
    web::TraLoi w;
    xuLy(ud, trongPhien(r), w);
    return w;
  }
  // The Location must be exactly "/", so this also fails when a notice or a view is carried in the
  // query.
  static void expectVeBang(const web::TraLoi& w) {
    EXPECT_EQ(w.trangThai, 303);
    EXPECT_EQ(tieuDe(w, "Location"), "/");
  }
  // Back to the dashboard with "Loi: " and the error as its notice.
  static void expectLoi(const web::TraLoi& w, const std::string& loi) {
    EXPECT_EQ(w.trangThai, 303);
    // The path stays bare even for an error, so the text read below does not travel in the URL,
    // unlike the notice of an apply.
    EXPECT_EQ(tieuDe(w, "Location"), "/");
    EXPECT_EQ(thongBaoCua(w), "Loi: " + loi);
  }
  // Returns a copy, so a record taken before an action keeps its old values for comparison. The
  // lookup is dereferenced unchecked: call it only with an id that is still in cfg.
  MayKhach may(const std::string& id) { return *timMayKhach(cfg, id); }
};

// Whether an apply ran is judged by the server file: the new client's public key must be in it
// after a good add, and the file must stay missing after a refused one.
TEST_F(HanhDong, AddAppliesOnlyWhenTheClientWasAdded) {
  web::TraLoi w =
      chay(web::xuLyThem, post("/them", {{"ten", "  Công ty A "}, {"ghi_chu", "kế toán"}}));
  expectVeBang(w);
  ASSERT_EQ(cfg.Peers.size(), 1u);
  EXPECT_EQ(cfg.Peers[0].Ten, "Công ty A");
  EXPECT_EQ(cfg.Peers[0].GhiChu, "kế toán");
  EXPECT_TRUE(co(fileMayChu(), "PublicKey = " + cfg.Peers[0].KhoaCong));

  // With the file gone, a later apply would show by bringing it back; otherwise the text left by
  // the first add would hide it.
  xoaFileMayChu();
  // A name of spaces alone is trimmed to nothing and counts as missing.
  expectLoi(chay(web::xuLyThem, post("/them", {{"ten", "   "}})), "thieu ten");
  EXPECT_EQ(cfg.Peers.size(), 1u);
  EXPECT_EQ(fileMayChu(), "") << "a refused add is not applied";
}

// The steps build on each other: the client is locked, unlocked, survives two requests for an
// unknown id, and is deleted last.
TEST_F(HanhDong, LockUnlockAndDeleteChangeTheRecordAndReapplyEachTime) {
  std::string id = them("A");
  std::string khoa = "PublicKey = " + may(id).KhoaCong;

  web::TraLoi w;
  // The last argument is the wanted state: false locks and true unlocks, whatever path the request
  // names.
  web::xuLyBatTat(ud, post("/tat", {{"id", id}}), w, false);
  expectVeBang(w);
  EXPECT_FALSE(may(id).Bat);
  // A locked client keeps its record but its key leaves the server file.
  EXPECT_FALSE(co(fileMayChu(), khoa));

  // The form value wins over the query.
  web::xuLyBatTat(ud, post("/bat?id=khac", {{"id", id}}), w, true);
  EXPECT_TRUE(may(id).Bat);
  EXPECT_TRUE(co(fileMayChu(), khoa));

  // An unknown id changes nothing but is still applied, and says so.
  xoaFileMayChu();
  // Start from an empty response so that the checks see only what this call sets.
  w = web::TraLoi();
  web::xuLyBatTat(ud, trongPhien(post("/tat", {{"id", "khong-co"}})), w, false);
  expectLoi(w, "khong thay may khach");
  EXPECT_TRUE(may(id).Bat);
  // The file was removed just before, so finding the key again means this very call wrote it.
  EXPECT_TRUE(co(fileMayChu(), khoa));

  xoaFileMayChu();
  expectLoi(chay(web::xuLyXoa, post("/xoa", {{"id", "khong-co"}})), "khong thay may khach");
  EXPECT_EQ(cfg.Peers.size(), 1u);
  // A failed delete rewrites the file too, though the peers are unchanged.
  EXPECT_NE(fileMayChu(), "");

  expectVeBang(chay(web::xuLyXoa, post("/xoa", {{"id", id}})));
  EXPECT_TRUE(cfg.Peers.empty());
  EXPECT_FALSE(co(fileMayChu(), khoa));
}

TEST_F(HanhDong, ApplyCarriesItsNoticeQueryEscaped) {
  // No WireGuard: the files are written and the notice says so.
  web::TraLoi w = chay(web::xuLyApDung, post("/apdung"));
  EXPECT_EQ(w.trangThai, 303);
  std::string noiDen = tieuDe(w, "Location");
  // rfind with position 0 matches only at the start, so this is a prefix test.
  ASSERT_EQ(noiDen.rfind("/?tb=", 0), 0u);
  EXPECT_EQ(thongBaoCua(w),
            "Da ghi cau hinh, NHUNG chua thay WireGuard cai tren may (C:\\Program "
            "Files\\WireGuard). Cai WireGuard roi bam 'Ap dung' lai.");

  // A running tunnel: synchronised.
  cai(kWg);
  cai(kSc);
  kichBan(kSc, "SERVICE_NAME: WireGuardTunnel$rededo\nSTATE : 4 RUNNING\n");
  w = chay(web::xuLyApDung, post("/apdung"));
  // The comparison stops after "&ky=", leaving that field's value out. Spaces have become "+" and
  // the brackets %28 and %29.
  EXPECT_EQ(tieuDe(w, "Location")
                .rfind("/?tb=Da+cap+nhat+cau+hinh+%28khong+lam+rot+may+dang+ket+noi%29.&ky=", 0),
            0u);

  // A failure: "Loi: " and the error, its line break escaped too.
  kichBan(kWg, "", "dong 1\ndong 2", 1);
  w = chay(web::xuLyApDung, post("/apdung"));
  noiDen = tieuDe(w, "Location");
  ASSERT_EQ(noiDen.rfind("/?tb=Loi%3A+syncconf+loi%3A+", 0), 0u) << noiDen;
  // The line break may arrive as LF or as CR LF, so either escaped form is accepted.
  EXPECT_TRUE(co(noiDen, "dong+1%0Adong+2") || co(noiDen, "dong+1%0D%0Adong+2")) << noiDen;
  // A raw line break would end the Location header early.
  EXPECT_FALSE(co(noiDen, "\n"));
}

TEST_F(HanhDong, DownloadIsTheClientTextAsAnAttachmentWithASafeName) {
  struct Ca {
    std::string ten;
    std::string tenFile;
  };
  // Accents are dropped and a run of unsuitable characters becomes one dash: CR and LF together
  // give the single dash in "x-Set-Cookie-y". A run at the end gives none, so the closing quote of
  // the second name leaves just "d" before ".conf".
  const Ca cac[] = {
      {"Công ty Ánh Dương", "Cong-ty-Anh-Duong.conf"},
      {"a/b:c\"d\"", "a-b-c-d.conf"},
      // Control characters could split the header; a stored name may hold
      // them when the file was edited by hand.
      {"x\r\nSet-Cookie: y", "x-Set-Cookie-y.conf"},
  };
  for (const Ca& ca : cac) {
    // The client is added under a plain name and renamed directly in cfg, because the add form's
    // checks would refuse control characters.
    std::string id = them("tam");
    { timMayKhach(cfg, id)->Ten = ca.ten; }
    web::TraLoi w = chay(web::xuLyTaiFile, get("/taifile?id=" + id));
    EXPECT_EQ(w.trangThai, 200);
    EXPECT_EQ(tieuDe(w, "Content-Type"), "application/octet-stream");
    EXPECT_EQ(tieuDe(w, "Content-Disposition"), "attachment; filename=\"" + ca.tenFile + "\"");
    // The body must equal the generated text exactly, with nothing added around it.
    EXPECT_EQ(w.than, cauHinhMayKhach(cfg, *timMayKhach(cfg, id)));
  }
}

TEST_F(HanhDong, TheViewAndTheDownloadHoldingThePrivateKeyAreNeverCached) {
  std::string id = them("A");
  for (auto [xuLy, url] :
       {std::pair(web::xuLyXem, "/xem?id="), {web::xuLyTaiFile, "/taifile?id="}}) {
    web::TraLoi w = chay(xuLy, get(url + id));
    // Stop unless the key really is in the body; without it the header check below would say
    // nothing about a response that holds a secret.
    ASSERT_TRUE(co(w.than, may(id).KhoaRieng)) << url;
    EXPECT_EQ(tieuDe(w, "Cache-Control"), "no-store") << url;
  }
}

TEST_F(HanhDong, DownloadAndViewFindTheClientByTheFirstQueryIdOnly) {
  std::string id = them("A");
  struct Ca {
    web::YeuCau r;
    bool thay;
  };
  // The first id decides even when it is wrong and a later one is right. An id with its first
  // character cut off must fail as well, so a partial match is not enough.
  const Ca cac[] = {
      {get("/x?id=" + id), true},
      {get("/x?id=" + id + "&id=khac"), true},
      {get("/x?id=khac&id=" + id), false},
      {get("/x"), false},
      {get("/x?id="), false},
      {get("/x?id=" + id.substr(1)), false},
      {post("/x", {{"id", id}}), false},  // the id in a posted body does not count
  };
  for (const Ca& ca : cac) {
    for (auto xuLy : {web::xuLyTaiFile, web::xuLyXem}) {
      web::TraLoi w = chay(xuLy, ca.r);
      EXPECT_EQ(w.trangThai, ca.thay ? 200 : 404) << ca.r.truyVan;
      if (!ca.thay) {
        EXPECT_EQ(w.than, "404 page not found\n");
      }
    }
  }
}

// The name holds both tags and an ampersand, and it appears in the title and in the heading, so
// each place is checked for its own escaping.
TEST_F(HanhDong, ViewShowsTheTextEscapedWithItsDownloadLink) {
  std::string id = them("<b>Ánh</b> & Co");
  cfg.DiemCuoi = "vpn.vd:51820";
  web::TraLoi w = chay(web::xuLyXem, get("/xem?id=" + id));
  EXPECT_EQ(w.trangThai, 200);
  const std::string& html = w.than;
  EXPECT_FALSE(co(html, "<b>Ánh"));
  EXPECT_TRUE(co(html, "<title>Cấu hình &lt;b&gt;Ánh&lt;/b&gt; &amp; Co</title>"));
  EXPECT_TRUE(co(html, "<h2>Cấu hình VPN cho: &lt;b&gt;Ánh&lt;/b&gt; &amp; Co</h2>"));
  MayKhach m = may(id);
  EXPECT_TRUE(co(html, "Địa chỉ VPN: " + m.DiaChiVPN + " • Gửi file này cho khách"));
  // The text must start directly after the tag, with no blank or line break before "[Interface]".
  EXPECT_TRUE(co(html, "<div class=\"ma\">[Interface]\nPrivateKey = " + m.KhoaRieng));
  // The endpoint was set after the client was added, so the text is built from the current
  // settings at the time of viewing.
  EXPECT_TRUE(co(html, "Endpoint = vpn.vd:51820\n"));
  EXPECT_TRUE(co(html, "href=\"/taifile?id=" + id + "\">⬇ Tải file .conf</a>"));
  EXPECT_TRUE(co(html, "<a href=\"/\">← Về danh sách</a>"));
  EXPECT_FALSE(co(html, "/logout"));
}

TEST_F(HanhDong, NameAndNoteChangeKeepingKeysAddressAndId) {
  std::string id = them("Ke toan", "tang 2");
  // A second client shows that neither the rename nor a refusal touches a neighbour.
  std::string khac = them("Kho");
  // A copy, not a pointer: it must keep the values from before the rename.
  MayKhach truoc = may(id);
  std::string fileTruoc = fileMayChu();

  web::TraLoi w =
      chay(web::xuLySua,
           post("/sua", {{"id", id}, {"ten", "  Kế toán Hà Nội "}, {"ghi_chu", " tầng 3 "}}));
  expectVeBang(w);
  MayKhach sau = may(id);
  EXPECT_EQ(sau.Ten, "Kế toán Hà Nội");
  EXPECT_EQ(sau.GhiChu, "tầng 3");
  EXPECT_EQ(sau.Id, truoc.Id);
  EXPECT_EQ(sau.KhoaRieng, truoc.KhoaRieng);
  EXPECT_EQ(sau.KhoaCong, truoc.KhoaCong);
  EXPECT_EQ(sau.DiaChiVPN, truoc.DiaChiVPN);
  EXPECT_EQ(sau.Bat, truoc.Bat);
  EXPECT_TRUE(co(kiem_thu::docHet(file("rededo.json")), "Kế toán Hà Nội")) << "saved";
  EXPECT_EQ(fileMayChu(), fileTruoc) << "the peers are the same: no apply now";
  // The explicit apply picks up the name that the rename only saved.
  ASSERT_FALSE(wg.apDung().loi);
  EXPECT_TRUE(co(fileMayChu(), "Kế toán Hà Nội")) << "the comment follows at the next apply";

  // Refused as an add would be, or for an unknown id: nothing changes.
  const struct {
    const char* moTa;
    web::CapGiaTri form;
    std::string loi;
  } cac[] = {
      {"empty name", {{"id", id}, {"ten", "  "}}, "thieu ten"},
      {"control character", {{"id", id}, {"ten", "a\tb"}}, "ten co ky tu dieu khien"},
      {"too long", {{"id", id}, {"ten", std::string(201, 'x')}}, "ten qua dai (toi da 200 ky tu)"},
      {"note with a line break",
       {{"id", id}, {"ten", "A"}, {"ghi_chu", "x\ny"}},
       "ghi chu co ky tu dieu khien"},
      {"unknown id", {{"id", "khong-co"}, {"ten", "A"}}, "khong thay may khach"},
  };
  for (const auto& c : cac) {
    // The name is compared after each refusal, so one bad request cannot hide behind the next. The
    // 201 characters are one over the limit of 200.
    expectLoi(chay(web::xuLySua, post("/sua", c.form)), c.loi);
    EXPECT_EQ(may(id).Ten, "Kế toán Hà Nội") << c.moTa;
    EXPECT_EQ(may(khac).Ten, "Kho") << c.moTa;
  }

  // Another site's page changes nothing.
  web::YeuCau r = post("/sua", {{"id", id}, {"ten", "Bi doi"}});
  // Only the value of an Origin header already in the request is replaced; the Host stays, so the
  // two no longer agree.
  for (auto& [k, v] : r.tieuDe) {
    if (k == "Origin") v = "http://evil.example";
  }
  w = chay(web::xuLySua, r);
  expectVeBang(w);
  // A request from elsewhere goes home without a word, whereas the refusals above carry "Loi: "
  // and a reason.
  EXPECT_EQ(thongBaoCua(w), "");
  EXPECT_EQ(may(id).Ten, "Kế toán Hà Nội");
}

TEST_F(HanhDong, ViewPageOffersTheNameFormAndWarnsWhileTheEndpointIsUnset) {
  std::string id = them("A & B", "ghi \"chu\"");
  web::TraLoi w = chay(web::xuLyXem, get("/xem?id=" + id));
  const std::string canhBao = "Chưa đặt Điểm cuối: cấu hình này chưa dùng được";
  EXPECT_TRUE(co(w.than, "<form method=\"post\" action=\"/sua\""));
  EXPECT_TRUE(co(w.than, "name=\"ten\" value=\"A &amp; B\" required"));
  EXPECT_TRUE(co(w.than, "name=\"ghi_chu\" value=\"ghi &quot;chu&quot;\""));
  EXPECT_TRUE(co(w.than, canhBao));
  // Compares positions in the page: the warning must come before the code a customer would scan.
  EXPECT_LT(w.than.find(canhBao), w.than.find("id=\"qr-o\"")) << "above the QR code";

  cfg.DiemCuoi = "vpn.vd:51820";
  w = chay(web::xuLyXem, get("/xem?id=" + id));
  // The same client loses the warning once the endpoint is set, so it depends on the settings and
  // not on the record.
  EXPECT_FALSE(co(w.than, canhBao));
}

// No fixture is needed, since both functions judge the request's headers and method alone.
TEST(NguonYeuCau, OnlyThisSiteOrNoBrowserAtAllMayChange) {
  struct Ca {
    const char* moTa;
    web::CapGiaTri tieuDe;
    bool duoc;
  };
  const std::string trang = "http://127.0.0.1:8777";
  const Ca cac[] = {
      {"no origin, no referer", {{"Host", "127.0.0.1:8777"}}, true},
      {"same origin", {{"Host", "127.0.0.1:8777"}, {"Origin", trang}}, true},
      {"same origin, other case",
       {{"Host", "Localhost:8777"}, {"Origin", "http://localhost:8777"}},
       true},
      {"same referer", {{"Host", "127.0.0.1:8777"}, {"Referer", trang + "/thietlap?luu=1"}}, true},
      {"bare referer", {{"Host", "127.0.0.1:8777"}, {"Referer", trang}}, true},
      {"other site", {{"Host", "127.0.0.1:8777"}, {"Origin", "http://evil.example"}}, false},
      {"other port", {{"Host", "127.0.0.1:8777"}, {"Origin", "http://127.0.0.1:9000"}}, false},
      {"https", {{"Host", "127.0.0.1:8777"}, {"Origin", "https://127.0.0.1:8777"}}, false},
      {"null origin", {{"Host", "127.0.0.1:8777"}, {"Origin", "null"}}, false},
      {"origin wins over referer",
       {{"Host", "127.0.0.1:8777"}, {"Origin", "http://evil.example"}, {"Referer", trang + "/"}},
       false},
      {"origin with path", {{"Host", "127.0.0.1:8777"}, {"Origin", trang + "/"}}, false},
      {"two origins", {{"Host", "127.0.0.1:8777"}, {"Origin", trang}, {"Origin", trang}}, false},
      {"referer other site",
       {{"Host", "127.0.0.1:8777"}, {"Referer", "http://evil.example/"}},
       false},
      {"referer longer host", {{"Host", "127.0.0.1:8777"}, {"Referer", trang + "0/"}}, false},
      {"referer subdomain",
       {{"Host", "127.0.0.1:8777"}, {"Referer", trang + ".evil.example/"}},
       false},
      {"referer userinfo",
       {{"Host", "127.0.0.1:8777"}, {"Referer", trang + "@evil.example/"}},
       false},
      {"no host", {{"Origin", trang}}, false},
      {"empty host", {{"Host", ""}, {"Origin", "http://"}}, false},
  };
  for (const Ca& ca : cac) {
    web::YeuCau r;
    r.tieuDe = ca.tieuDe;
    r.phuongThuc = "POST";
    EXPECT_EQ(web::tuTrangNay(r), ca.duoc) << ca.moTa;
    // For a POST the two functions must agree; the second adds only the method rule tested next.
    EXPECT_EQ(web::laThayDoiHopLe(r), ca.duoc) << ca.moTa;
    // The method is compared with its case, so "post" is refused like GET, even with headers that
    // pass.
    for (const char* khac : {"GET", "post", "HEAD", "PUT"}) {
      r.phuongThuc = khac;
      EXPECT_FALSE(web::laThayDoiHopLe(r)) << ca.moTa << " " << khac;
    }
  }
}

TEST_F(HanhDong, ChangingActionsFromElsewhereChangeNothingAndGoHome) {
  std::string id = them("A");
  std::string tat = them("B");
  // B starts locked and A unlocked, so that an unlock of B or a lock of A would each leave a
  // visible change.
  ASSERT_FALSE(datBat(so, tat, false));
  // With the programs in place an apply would call kWg, which gives the empty call list at the end
  // its meaning.
  cai(kWg);
  cai(kSc);
  kichBan(kSc, "SERVICE_NAME: WireGuardTunnel$rededo\n");
  // A link (GET with the fields in the query) and a cross-site form.
  auto lienKet = [](const std::string& url) { return get(url); };
  auto bieuMauLa = [](const std::string& url) {
    web::YeuCau r = post(url);
    // The query's fields are copied into the form values, so the request is complete and only its
    // Origin can be the reason for doing nothing.
    r.giaTriThan = web::phanTichTruyVan(r.truyVan);
    r.tieuDe = {{"Host", kiem_thu::kHost}, {"Origin", "http://evil.example"}};
    return r;
  };
  // The plus turns each lambda, which captures nothing, into a plain function pointer; without it
  // the two would have different types and could not share one list.
  for (auto tao : {+lienKet, +bieuMauLa}) {
    const std::string q = "?ten=X&id=";
    web::TraLoi w;
    web::xuLyThem(ud, tao("/them" + q + id), w);
    expectVeBang(w);
    web::xuLyBatTat(ud, tao("/tat" + q + id), w, false);
    expectVeBang(w);
    web::xuLyBatTat(ud, tao("/bat" + q + tat), w, true);
    expectVeBang(w);
    web::xuLyXoa(ud, tao("/xoa" + q + id), w);
    expectVeBang(w);
    web::xuLyHetHan(ud, tao("/hethan" + q + id + "&het_han=2999-01-01T00:00"), w);
    expectVeBang(w);
    web::xuLyApDung(ud, tao("/apdung"), w);
    expectVeBang(w);
  }
  // Two clients left means that nothing was added and nothing deleted.
  EXPECT_EQ(cfg.Peers.size(), 2u);
  EXPECT_TRUE(may(id).Bat);
  EXPECT_FALSE(may(tat).Bat);
  EXPECT_FALSE(may(id).HetHan.has_value());
  EXPECT_TRUE(cacLanGoi(kWg).empty()) << "nothing was applied";
  EXPECT_EQ(fileMayChu(), "");
}

TEST_F(HanhDong, EveryActionReturnsToTheViewItsFormCarried) {
  std::string id = them("A");
  const web::CapGiaTri xem = {
      {"q", "công ty"}, {"loc", "da_khoa"}, {"sap", "ket_noi"}, {"trang", "3"}};
  // The same four fields as they must appear in the address, in this order: the space becomes "+"
  // and "ô" its two UTF-8 bytes, %C3%B4.
  const std::string kXem = "q=c%C3%B4ng+ty&loc=da_khoa&sap=ket_noi&trang=3";
  // Appends the view to the action's own fields. The list is taken by value, so each call extends
  // its own copy.
  auto voi = [&](web::CapGiaTri truong) {
    truong.insert(truong.end(), xem.begin(), xem.end());
    return truong;
  };
  struct Ca {
    const char* ten;
    std::function<void(web::TraLoi&)> chay;
    std::string noiDen;  // the notice's path before the view, or "" for none
  };
  // The cases run in order on one client: the lock comes before the unlock, and the successful
  // delete is last because the others need the id. The failing cases expect the view back just as
  // the successful ones do.
  const Ca cac[] = {
      {"them",
       [&](web::TraLoi& w) {
         web::xuLyThem(ud, post("/them", voi({{"ten", "B"}})), w);
       },
       ""},
      {"them loi",
       [&](web::TraLoi& w) {
         web::xuLyThem(ud, post("/them", voi({{"ten", " "}})), w);
       },
       ""},
      {"tat",
       [&](web::TraLoi& w) {
         web::xuLyBatTat(ud, post("/tat", voi({{"id", id}})), w, false);
       },
       ""},
      {"bat",
       [&](web::TraLoi& w) {
         web::xuLyBatTat(ud, post("/bat", voi({{"id", id}})), w, true);
       },
       ""},
      {"het han",
       [&](web::TraLoi& w) {
         web::xuLyHetHan(ud, post("/hethan", voi({{"id", id}, {"het_han", "2999-01-01T00:00"}})),
                         w);
       },
       ""},
      {"sua",
       [&](web::TraLoi& w) {
         web::xuLySua(ud, post("/sua", voi({{"id", id}, {"ten", "A"}, {"ghi_chu", "moi"}})), w);
       },
       ""},
      {"xoa loi",
       [&](web::TraLoi& w) {
         web::xuLyXoa(ud, post("/xoa", voi({{"id", "khong-co"}})), w);
       },
       ""},
      {"xoa",
       [&](web::TraLoi& w) {
         web::xuLyXoa(ud, post("/xoa", voi({{"id", id}})), w);
       },
       ""},
  };
  for (const Ca& ca : cac) {
    web::TraLoi w;
    ca.chay(w);
    EXPECT_EQ(w.trangThai, 303) << ca.ten;
    // The view follows "?" when it stands alone and "&" when a notice is already in the query.
    std::string muon = ca.noiDen.empty() ? "/?" + kXem : ca.noiDen + "&" + kXem;
    EXPECT_EQ(tieuDe(w, "Location"), muon) << ca.ten;
  }
  // The apply's notice and the view together.
  web::TraLoi w = chay(web::xuLyApDung, post("/apdung", xem));
  std::string noiDen = tieuDe(w, "Location");
  ASSERT_EQ(noiDen.rfind("/?tb=", 0), 0u) << noiDen;
  // Takes one character more than the view's length, so the joining "&" is checked too and nothing
  // may follow the view.
  EXPECT_EQ(noiDen.substr(noiDen.size() - kXem.size() - 1), "&" + kXem);
  EXPECT_NE(thongBaoCua(w), "");

  // The default view, and values that are no view, go back to "/" exactly.
  for (const web::CapGiaTri& truong :
       {web::CapGiaTri{{"ten", "C"}},
        web::CapGiaTri{
            {"ten", "D"}, {"q", "  "}, {"loc", "tat_ca"}, {"sap", "ten"}, {"trang", "1"}},
        web::CapGiaTri{{"ten", "E"}, {"loc", "x"}, {"sap", "../"}, {"trang", "-4"}}}) {
    // A blank search, the default filter and sort, page 1, unknown words and a negative page are
    // all left out of the address; with none remaining there is not even a "?".
    expectVeBang(chay(web::xuLyThem, post("/them", truong)));
  }
}

TEST_F(HanhDong, TheViewPageLeadsBackToTheViewAndItsFormsCarryIt) {
  std::string id = them("A");
  // The search text is "a&b", which needs different escaping in each place: %26 inside the link,
  // where the separator itself is written "&amp;", and "&amp;" in the value of a hidden field.
  web::TraLoi w = chay(web::xuLyXem, get("/xem?id=" + id + "&q=a%26b&trang=2"));
  ASSERT_EQ(w.trangThai, 200);
  EXPECT_TRUE(co(w.than, "<a href=\"/?q=a%26b&amp;trang=2\">← Về danh sách</a>"));
  // Both forms of the page, the expiry and the name form, carry it.
  const std::string an =
      "<input type=\"hidden\" name=\"q\" value=\"a&amp;b\"><input type=\"hidden\" "
      "name=\"trang\" value=\"2\">";
  for (const char* form : {"action=\"/hethan\"", "action=\"/sua\""}) {
    size_t o = w.than.find(form);
    ASSERT_NE(o, std::string::npos) << form;
    // The hidden fields must begin on the line right after the form's tag. Searching from o keeps
    // the first form's fields from counting for the second, and missing fields give npos, which
    // does not match.
    EXPECT_EQ(w.than.find(an, o), w.than.find('\n', o) + 1) << form;
  }
  w = chay(web::xuLyXem, get("/xem?id=" + id));
  EXPECT_TRUE(co(w.than, "<a href=\"/\">← Về danh sách</a>"));
}

}  // namespace
