// The activity log: one line per administrator action on clients and per
// apply, naming the client, and never a key, hash, cookie or query string;
// a name with blanks or quotes read as one field.
#include <gtest/gtest.h>

#include <regex>

#include "data/mat_ma.h"
#include "data/tai_khoan.h"
#include "trang/trang_web.h"

namespace {

// Calls the page handlers directly and checks the two traces an action leaves: text lines in the
// log and events in the history. SetUp opens an administrator's session, postCoCookie builds
// requests that carry its cookie and a client address, and dongMoi returns just the lines added
// since its last call. A test therefore reads after the actions it wants to count; an action left
// unread would show up in the next read. The session token, query text, keys and passwords used
// here double as markers that two tests search the whole log for.
class NhatKyViec : public kiem_thu::TrangWeb {
 protected:
  void SetUp() override {
    TrangWeb::SetUp();
    // The same token is postCoCookie's default, so a request built without a phien of its own acts
    // as admin.
    ud.phien().nhanPhien("bimatphiencuatoi", "admin");
  }

  // The lines written since the last call, without their time stamps.
  std::vector<std::string> dongMoi() {
    std::string s = mt.nhatKy();
    std::vector<std::string> ra;
    std::regex dau(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )");
    // Each line, the last included, must end with a newline, since the next one is taken to start
    // at j + 1.
    for (size_t i = daDoc_, j; i < s.size(); i = j + 1) {
      j = s.find('\n', i);
      std::string dong = s.substr(i, j - i);
      EXPECT_TRUE(std::regex_search(dong, dau)) << dong;
      // The stamp is 20 characters: 10 for the date, a blank, 8 for the time and a blank. What is
      // left is the text the tests compare.
      ra.push_back(dong.substr(20));
    }
    daDoc_ = s.size();
    return ra;
  }
  // A request as the browser sends it, with the session cookie and a query.
  static web::YeuCau postCoCookie(const std::string& url, web::CapGiaTri than,
                                  const std::string& phien = "bimatphiencuatoi") {
    web::YeuCau r = post(url, std::move(than));
    r.tieuDe.emplace_back("Cookie", "rededo_sess=" + phien);
    r.diaChiKhach = "192.0.2.7";
    return r;
  }

 private:
  size_t daDoc_ = 0;
};

// The cases run in order on one client: it is added, locked, unlocked, dated, then deleted, and
// the last case needs the deletion before it.
TEST_F(NhatKyViec, EachActionWritesOneLineNamingTheClient) {
  web::TraLoi w;
  web::xuLyThem(ud,
                postCoCookie("/them?bimat=truyvan",
                             {{"ten", " Công ty Á "}, {"het_han", "2999-01-02T03:04"}}),
                w);
  ASSERT_EQ(cfg.Peers.size(), 1u);
  // A copy, since the delete case takes the client out of cfg.Peers while its keys are still
  // needed for the search below.
  MayKhach m = cfg.Peers[0];
  const std::string id = m.Id;
  std::vector<std::string> dong = dongMoi();
  ASSERT_EQ(dong.size(), 1u);
  // The blanks around the name are gone. The date is formatted from the stored value because its
  // offset depends on the machine's time zone.
  EXPECT_EQ(dong[0], "Them may khach: \"Công ty Á\" id=" + id + " het_han=" + m.HetHan->rfc3339() +
                         " tai_khoan=admin tu=192.0.2.7");

  struct Ca {
    const char* moTa;
    std::function<void()> lam;
    std::string dong;
  };
  const Ca cac[] = {
      {"refused add",
       [&] {
         web::xuLyThem(ud, postCoCookie("/them", {{"ten", "  "}}), w);
       },
       "Them may khach loi: thieu ten"},
      {"lock",
       [&] {
         web::xuLyBatTat(ud, postCoCookie("/tat", {{"id", id}}), w, false);
       },
       "Khoa may khach: \"Công ty Á\" id=" + id},
      {"unlock",
       [&] {
         web::xuLyBatTat(ud, postCoCookie("/bat", {{"id", id}}), w, true);
       },
       "Mo khoa may khach: \"Công ty Á\" id=" + id},
      {"lock unknown",
       [&] {
         // The newline in the id is written as a blank, so a posted id cannot start a second line;
         // the check below for exactly one line would catch it.
         web::xuLyBatTat(ud, postCoCookie("/tat", {{"id", "a\nb"}}), w, false);
       },
       "Khoa may khach loi: \"\" id=a b khong thay may khach"},
      {"date",
       [&] {
         // The form has no seconds: 07:08 is logged as 07:08:00, followed by an offset that the
         // comparison leaves out.
         web::xuLyHetHan(ud, postCoCookie("/hethan", {{"id", id}, {"het_han", "2999-05-06T07:08"}}),
                         w);
       },
       "Doi ngay het han: \"Công ty Á\" id=" + id + " het_han=2999-05-06T07:08:00"},
      {"clear date",
       [&] {
         web::xuLyHetHan(ud, postCoCookie("/hethan", {{"id", id}, {"bo", "1"}}), w);
       },
       "Doi ngay het han: \"Công ty Á\" id=" + id + " bo ngay het han"},
      {"apply", [&] { web::xuLyApDung(ud, postCoCookie("/apdung", {}), w); },
       "Ap dung: Da ghi cau hinh, NHUNG chua thay WireGuard cai tren may (C:\\Program "
       "Files\\WireGuard). Cai WireGuard roi bam 'Ap dung' lai."},
      {"delete",
       [&] {
         web::xuLyXoa(ud, postCoCookie("/xoa", {{"id", id}}), w);
       },
       "Xoa may khach: \"Công ty Á\" id=" + id},
      {"delete again",
       [&] {
         // The id was valid one case earlier. With the client gone there is no name to give, so
         // the quotes are empty, but the id asked for is still told.
         web::xuLyXoa(ud, postCoCookie("/xoa", {{"id", id}}), w);
       },
       "Xoa may khach loi: \"\" id=" + id + " khong thay may khach"},
  };
  for (const Ca& ca : cac) {
    ca.lam();
    dong = dongMoi();
    ASSERT_EQ(dong.size(), 1u) << ca.moTa;
    // The date's offset is the machine's: compare up to it.
    EXPECT_EQ(dong[0].substr(0, ca.dong.size()), ca.dong) << ca.moTa;
  }

  std::string tatCa = mt.nhatKy();
  for (const std::string& bimat : {m.KhoaRieng, m.KhoaCong, std::string("bimatphiencuatoi"),
                                   std::string("truyvan"), std::string("rededo_sess")}) {
    EXPECT_EQ(tatCa.find(bimat), std::string::npos) << bimat;
  }
}

// A name cannot pass for further fields: a client's is always in quotes,
// an account's when it holds a blank or a quote, and a quote or backslash
// inside is escaped. The event keeps the names as they are.
TEST_F(NhatKyViec, NamesWithBlanksAndQuotesReadAsOneField) {
  // The name ends in what looks like an address field. Unquoted, it would read as tai_khoan=bob
  // coming from 8.8.8.8.
  TaiKhoan bob;
  bob.Ten = "bob tu=8.8.8.8";
  bob.Salt = "muoi";
  bob.Hash = bamMatKhau("mat-khau-bob", bob.Salt);
  bob.VaiTro = kVaiTroQuanTri;
  cfg.DsTaiKhoan = {bob};
  ud.phien().nhanPhien("phien-bob", bob.Ten);
  web::TraLoi w;
  const std::string tenMay = "O'Brien \"Hà Nội\" \\ x";
  web::xuLyThem(ud, postCoCookie("/them", {{"ten", tenMay}}, "phien-bob"), w);
  ASSERT_EQ(cfg.Peers.size(), 1u);
  web::xuLySuaTaiKhoan(ud,
                       postCoCookie("/taikhoan/sua", {{"viec", "them"},
                                                      {"ten", "ke \"toan\""},
                                                      {"vai_tro", "chi_xem"},
                                                      {"mat_khau", "matkhau123"}}),
                       w);
  web::xuLySuaTaiKhoan(ud, postCoCookie("/taikhoan/sua", {{"viec", "xoa"}, {"ten", bob.Ten}}), w);
  // The apostrophe is left as it is, and admin, holding neither blank nor quote, is written bare.
  EXPECT_EQ(dongMoi(), (std::vector<std::string>{
                           "Them may khach: \"O'Brien \\\"Hà Nội\\\" \\\\ x\" id=" +
                               cfg.Peers[0].Id + " tai_khoan=\"bob tu=8.8.8.8\" tu=192.0.2.7",
                           "Them tai khoan: \"ke \\\"toan\\\"\" vai_tro=chi_xem tai_khoan=admin "
                           "tu=192.0.2.7",
                           "Xoa tai khoan: \"bob tu=8.8.8.8\" tai_khoan=admin tu=192.0.2.7",
                       }));
  std::vector<lich_su::SuKien> sk = lichSu.daGhi();
  ASSERT_EQ(sk.size(), 3u);
  EXPECT_EQ(sk[0].taiKhoan, bob.Ten);
  EXPECT_EQ(sk[0].tenMay, tenMay);
  EXPECT_EQ(sk[1].ketQua, "ke \"toan\" vai_tro=chi_xem");
  EXPECT_EQ(sk[2].ketQua, bob.Ten);
}

TEST_F(NhatKyViec, AFailedApplyAfterAChangeIsItsOwnLine) {
  cai(kWg);
  cai(kSc);
  // The service query reports a running tunnel, so the apply goes on to syncconf, where the next
  // script makes it fail with status 1 and the text hong.
  kichBan(kSc, "SERVICE_NAME: WireGuardTunnel$rededo\nSTATE : 4 RUNNING\n");
  kichBan(kWg, "", "hong", 1);
  web::TraLoi w;
  web::xuLyThem(ud, post("/them", {{"ten", "A"}}), w);
  std::vector<std::string> dong = dongMoi();
  // The add succeeds and keeps its own line; the apply it sets off fails and adds a second one.
  ASSERT_EQ(dong.size(), 2u);
  EXPECT_EQ(dong[0].rfind("Them may khach: \"A\" id=", 0), 0u) << dong[0];
  EXPECT_EQ(dong[1].rfind("Ap dung loi: syncconf loi: exit status 1 - hong", 0), 0u) << dong[1];

  web::xuLyApDung(ud, post("/apdung"), w);
  dong = dongMoi();
  ASSERT_EQ(dong.size(), 1u);
  EXPECT_EQ(dong[0].rfind("Ap dung loi: syncconf loi: ", 0), 0u) << dong[0];
}

TEST_F(NhatKyViec, SavedSettingsNameTheChangedFieldsNeverTheirValues) {
  cfg.DiemCuoi = "cu.vd:51820";
  cfg.CongLang = 51820;
  cfg.AdminSalt = "SALTSALTSALTSALT";
  cfg.AdminHash = bamMatKhau("MatKhauCu123", cfg.AdminSalt);
  struct Ca {
    web::CapGiaTri form;
    std::string dong;
  };
  // The cases build on one another: the second saves moi.vd:51820, so in the third that value is
  // unchanged and what remains are two refusals, 99999 being above 65535 and ngan too short.
  const Ca cac[] = {
      {{{"diem_cuoi", "cu.vd:51820"}, {"cong_lang", "51820"}, {"dia_chi_web", kiem_thu::kHost}},
       "Luu thiet lap: khong doi truong nao tai_khoan=admin tu=192.0.2.7"},
      {{{"diem_cuoi", "moi.vd:51820"},
        {"cong_lang", "51821"},
        {"dia_chi_web", kiem_thu::kHost},
        {"mat_khau_moi", "MatKhauBiMat123"},
        {"mat_khau_nhap_lai", "MatKhauBiMat123"},
        {"mat_khau_hien_tai", "MatKhauCu123"}},
       "Luu thiet lap: diem_cuoi cong_lang mat_khau_moi tai_khoan=admin tu=192.0.2.7"},
      {{{"diem_cuoi", "moi.vd:51820"},
        {"cong_lang", "99999"},
        {"dia_chi_web", kiem_thu::kHost},
        {"mat_khau_moi", "ngan"}},
       "Luu thiet lap: khong doi truong nao, tu choi cong_lang mat_khau_moi tai_khoan=admin "
       "tu=192.0.2.7"},
  };
  for (const Ca& ca : cac) {
    web::TraLoi w;
    web::xuLyThietLap(ud, postCoCookie("/thietlap", ca.form), w);
    std::vector<std::string> dong = dongMoi();
    ASSERT_EQ(dong.size(), 1u) << ca.dong;
    EXPECT_EQ(dong[0], ca.dong);
  }
  std::string tatCa = mt.nhatKy();
  // AdminHash and AdminSalt are read after the loop, so they are the ones the second case stored.
  // moi.vd stands for the value of a changed field.
  for (const std::string& bimat :
       {std::string("MatKhauBiMat123"), std::string("ngan"), std::string("MatKhauCu123"),
        cfg.AdminHash, cfg.AdminSalt, std::string("moi.vd")}) {
    EXPECT_EQ(tatCa.find(bimat), std::string::npos) << bimat;
  }
}

}  // namespace

namespace {

// Each line is also an event of the history: who, from where, what, to which
// client and with what result, without the line's punctuation.
TEST_F(NhatKyViec, EachActionIsStoredAsAnEventBesideItsLine) {
  mt.datUnixNano(1800000000LL * 1000000000);
  web::TraLoi w;
  web::xuLyThem(ud, postCoCookie("/them", {{"ten", "Công ty Á"}}), w);
  ASSERT_EQ(cfg.Peers.size(), 1u);
  const std::string id = cfg.Peers[0].Id;
  web::xuLyBatTat(ud, postCoCookie("/tat", {{"id", "khong-co"}}), w, false);
  std::vector<lich_su::SuKien> sk = lichSu.daGhi();
  ASSERT_EQ(sk.size(), 2u);
  EXPECT_EQ(sk[0].thoiDiem, 1800000000);
  EXPECT_EQ(sk[0].taiKhoan, "admin");
  EXPECT_EQ(sk[0].diaChi, "192.0.2.7");
  EXPECT_EQ(sk[0].viec, "Them may khach");
  EXPECT_EQ(sk[0].tenMay, "Công ty Á");
  EXPECT_EQ(sk[0].idMay, id);
  EXPECT_FALSE(sk[0].loi);
  // A refusal is told twice: by loi at the end of viec and by the flag; the reason goes to ketQua.
  EXPECT_EQ(sk[1].viec, "Khoa may khach loi");
  EXPECT_EQ(sk[1].idMay, "khong-co");
  EXPECT_EQ(sk[1].ketQua, "khong thay may khach");
  EXPECT_TRUE(sk[1].loi);
}

}  // namespace
