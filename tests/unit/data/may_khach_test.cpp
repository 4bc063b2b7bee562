// The client registry: addresses, validation, saving, sorting, concurrency.
#include "data/may_khach.h"

#include <gtest/gtest.h>

#include <thread>

#include "data/cau_hinh_wg.h"
#include "support/thu_muc_tam.h"

namespace {

using kiem_thu::docHet;

// Each test works on the registry and on the settings behind it, cfg, which it also reads and
// changes directly to set up a case.
class SoDangKyMayKhach : public kiem_thu::ThuMucDuLieuTam {
 protected:
  void SetUp() override {
    // The base class's own set-up is hidden by this override, so it must be called by hand, and
    // before the load.
    ThuMucDuLieuTam::SetUp();
    ASSERT_NO_FATAL_FAILURE(napMoi());
  }

  // Adds a client that is expected to succeed and returns its id. A failure is recorded but does
  // not stop the calling test.
  std::string them(const std::string& ten) {
    KetQua<MayKhach> m = themMayKhach(so, ten, "");
    EXPECT_FALSE(m.loi) << m.loi.text();
    return m.giaTri.Id;
  }

  // The saved file as text. Tests compare it before and after a call to show that a refusal wrote
  // nothing.
  std::string json() { return docHet(file("rededo.json")); }
};

// A, B and C get .2, .3 and .4. With A deleted, .2 is the lowest free address again, so D takes
// it, although D goes to the end of the list.
TEST_F(SoDangKyMayKhach, HandsOutTheLowestFreeAddressAndReusesDeletedOnes) {
  std::string a = them("A");
  them("B");
  them("C");
  EXPECT_EQ(cfg.Peers[0].DiaChiVPN, "10.0.0.2");
  EXPECT_EQ(cfg.Peers[2].DiaChiVPN, "10.0.0.4");
  ASSERT_FALSE(xoaMayKhach(so, a));
  them("D");
  EXPECT_EQ(cfg.Peers.back().DiaChiVPN, "10.0.0.2");
  EXPECT_EQ(cfg.Peers.back().Ten, "D");  // appended, not put in the freed place
}

TEST_F(SoDangKyMayKhach, SkipsTheServerAddressWhereverItIs) {
  cfg.DiaChiMC = "10.0.0.5";
  for (const char* ten : {"a", "b", "c", "d"}) them(ten);
  std::vector<std::string> dc;
  for (const MayKhach& m : cfg.Peers) dc.push_back(m.DiaChiVPN);
  // The server now holds .5, so the fourth client moves on to .6, and .1 is not handed out.
  EXPECT_EQ(dc, (std::vector<std::string>{"10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.6"}));
}

TEST_F(SoDangKyMayKhach, FullRangeRefusesTheNextClientAndChangesNothing) {
  // .2 to .254 are 253 addresses; with the server on .1 the range is full.
  for (int i = 0; i < 253; ++i) {
    MayKhach m;
    m.DiaChiVPN = "10.0.0." + std::to_string(i + 2);
    cfg.Peers.push_back(m);
  }
  // The clients were put straight into memory, so they must be saved before the file is taken as
  // the reference.
  ASSERT_FALSE(so.luuCauHinh());
  std::string truoc = json();
  KetQua<MayKhach> kq = themMayKhach(so, "Thua", "");
  ASSERT_TRUE(kq.loi);
  EXPECT_EQ(kq.loi.text(), "het dia chi VPN trong dai");
  EXPECT_EQ(cfg.Peers.size(), 253u);
  EXPECT_EQ(json(), truoc);
}

TEST_F(SoDangKyMayKhach, ServerAddressWithTooFewPartsIsAClearError) {
  cfg.DiaChiMC = "10.0";
  KetQua<MayKhach> kq = themMayKhach(so, "A", "");
  ASSERT_TRUE(kq.loi);
  EXPECT_NE(kq.loi.text().find("10.0"), std::string::npos);
  EXPECT_TRUE(cfg.Peers.empty());
}

// Blanks are trimmed before the other checks, so a newline at the end is dropped while one in the
// middle is refused. Trimming covers Unicode blanks such as U+3000 and U+00A0. Characters that
// steer text direction count as control characters: after U+202E, "abc" and "gpj.exe" show as
// "abcexe.jpg", which hides the real ending.
TEST_F(SoDangKyMayKhach, TrimsNameAndNoteAndRefusesEmptyOrMultiLineOnes) {
  std::string truoc = json();
  const struct {
    const char* ten;
    const char* ghiChu;
    const char* loi;
  } bang[] = {
      {"", "", "thieu ten"},
      {" \t\u3000 ", "x", "thieu ten"},
      {"A\nB", "", "ten co ky tu dieu khien"},
      {"A\rB", "", "ten co ky tu dieu khien"},
      {"A", "dong 1\ndong 2", "ghi chu co ky tu dieu khien"},
      {"abc\u202Egpj.exe", "", "ten co ky tu dieu khien"},
      {"\u202Aa", "", "ten co ky tu dieu khien"},
      {"a\u2066b\u2069", "", "ten co ky tu dieu khien"},
      {"a\u2069", "", "ten co ky tu dieu khien"},
      {"a\u202C", "", "ten co ky tu dieu khien"},
  };
  for (const auto& c : bang) {
    KetQua<MayKhach> kq = themMayKhach(so, c.ten, c.ghiChu);
    ASSERT_TRUE(kq.loi) << c.ten;
    EXPECT_EQ(kq.loi.text(), c.loi);
  }
  EXPECT_TRUE(cfg.Peers.empty());
  EXPECT_EQ(json(), truoc);

  KetQua<MayKhach> m = themMayKhach(so, "  Công ty Đông Á \n", "\u00a0ghi chú ");
  ASSERT_FALSE(m.loi);
  EXPECT_EQ(m.giaTri.Ten, "Công ty Đông Á");
  EXPECT_EQ(m.giaTri.GhiChu, "ghi chú");
  EXPECT_TRUE(m.giaTri.Bat);
  EXPECT_EQ(m.giaTri.Id.size(), 8u);
  EXPECT_EQ(m.giaTri.KhoaCong.size(), 44u);
  EXPECT_NE(json().find(m.giaTri.Id), std::string::npos);
}

// The limit counts characters after trimming: 200 times "Đ" is 400 bytes and fits, 201 times "a"
// does not. A byte that is not valid UTF-8 counts as one character, so 201 of them are refused as
// well.
TEST_F(SoDangKyMayKhach, NamesAndNotesAreLimitedTo200CharactersNotBytes) {
  std::string truoc = json();
  auto lap = [](const std::string& s, int n) {
    std::string ra;
    for (int i = 0; i < n; ++i) ra += s;
    return ra;
  };
  const std::string ten200 = lap("Đ", 200);  // 400 bytes
  const struct {
    std::string ten, ghiChu;
    const char* loi;
  } bang[] = {
      {lap("a", 201), "", "ten qua dai (toi da 200 ky tu)"},
      {lap("ệ", 201), "", "ten qua dai (toi da 200 ky tu)"},
      {std::string(480 * 1024, 'x'), "", "ten qua dai (toi da 200 ky tu)"},
      {"A", lap("ữ", 201), "ghi chu qua dai (toi da 200 ky tu)"},
      {"A", lap("\xFF", 201), "ghi chu qua dai (toi da 200 ky tu)"},
  };
  for (const auto& c : bang) {
    KetQua<MayKhach> kq = themMayKhach(so, c.ten, c.ghiChu);
    ASSERT_TRUE(kq.loi) << c.loi;
    EXPECT_EQ(kq.loi.text(), c.loi);
  }
  EXPECT_TRUE(cfg.Peers.empty());
  EXPECT_EQ(json(), truoc);

  // Blanks trimmed away do not count; 200 Vietnamese letters fit.
  KetQua<MayKhach> m = themMayKhach(so, "  " + ten200 + "  ", lap("ờ", 200));
  ASSERT_FALSE(m.loi) << m.loi.text();
  EXPECT_EQ(m.giaTri.Ten, ten200);
}

// Each bad byte becomes its own U+FFFD: the three bytes of the surrogate give three, the two bytes
// of the cut-off character give two. Valid text next to them stays, such as the "(" after the lone
// \xC3.
TEST_F(SoDangKyMayKhach, BytesThatAreNotUtf8AreReplacedBeforeTheClientIsKept) {
  const struct {
    const char* vao;
    const char* giu;
  } bang[] = {
      {"A\xFF", "A\uFFFD"},
      {"\xC3(x", "\uFFFD(x"},
      {"s\xED\xA0\x80", "s\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"Vi\xE1\xBB", "Vi\uFFFD\uFFFD"},          // a cut-off character
      {"Việt", "Việt"},
  };
  for (const auto& c : bang) {
    KetQua<MayKhach> m = themMayKhach(so, c.vao, c.vao);
    ASSERT_FALSE(m.loi) << m.loi.text();
    EXPECT_EQ(m.giaTri.Ten, c.giu);
    EXPECT_EQ(m.giaTri.GhiChu, c.giu);
  }
  // Memory, the file and the server's WireGuard text all hold the same text.
  CauHinh doc;
  ASSERT_FALSE(giaiMaCauHinh(json(), doc));
  ASSERT_EQ(doc.Peers.size(), cfg.Peers.size());
  for (size_t i = 0; i < doc.Peers.size(); ++i) {
    EXPECT_EQ(doc.Peers[i].Ten, cfg.Peers[i].Ten);
    EXPECT_EQ(doc.Peers[i].GhiChu, cfg.Peers[i].GhiChu);
    // The name stands on a comment line of the WireGuard text. This is why names may not hold a
    // newline: what came after it would be read as configuration.
    EXPECT_NE(cauHinhMayChu(cfg, true).find("# " + cfg.Peers[i].Ten + "\n"), std::string::npos);
  }
}

TEST_F(SoDangKyMayKhach, EnablingSavesEvenWithoutChangeAndUnknownIdsTouchNothing) {
  std::string id = them("A");
  ASSERT_FALSE(datBat(so, id, false));
  EXPECT_FALSE(cfg.Peers[0].Bat);
  EXPECT_NE(json().find("\"bat\": false"), std::string::npos);
  // Setting the state a client already has is no error.
  ASSERT_FALSE(datBat(so, id, false));

  std::string truoc = json();
  // JSON allows the extra blank at the end, and a save would remove it, so finding it later proves
  // that the file was not written.
  kiem_thu::ghiHet(file("rededo.json"), truoc + " ");  // marks whether it is rewritten
  Loi loi = datBat(so, "khongco", true);
  ASSERT_TRUE(loi);
  EXPECT_EQ(loi.text(), "khong thay may khach");
  EXPECT_EQ(json(), truoc + " ");

  // Deleting differs from enabling here: an unknown id is no error, and the file is saved anyway,
  // which removes the marker blank.
  EXPECT_FALSE(xoaMayKhach(so, "khongco"));
  EXPECT_EQ(json(), truoc);  // rewritten with the same content
}

// A file edited by hand may give two clients one id: a delete takes the one
// the page named (the first, as a lock finds it), never both.
TEST_F(SoDangKyMayKhach, ADeleteOfAnIdHeldTwiceRemovesOnlyTheFirst) {
  them("A");
  them("B");
  them("C");
  cfg.Peers[1].Id = cfg.Peers[0].Id;
  ASSERT_FALSE(so.luuCauHinh());
  ASSERT_FALSE(xoaMayKhach(so, cfg.Peers[0].Id));
  ASSERT_EQ(so.banSao().Peers.size(), 2u);
  EXPECT_EQ(so.banSao().Peers[0].Ten, "B");
  EXPECT_EQ(so.banSao().Peers[1].Ten, "C");
}

// Only case is evened out; accents are not. "Bê" therefore follows "beta", because "ê" sorts after
// the plain letters, and "Đông Á" comes after "zeta".
TEST_F(SoDangKyMayKhach, SortsByLowerCaseNameWithVietnameseLettersAfterAtoZ) {
  for (const char* ten : {"Đông Á", "beta", "Alpha", "zeta", "Bê", "an"}) them(ten);
  std::vector<std::string> ten;
  for (const MayKhach& m : danhSachSapXep(so)) ten.push_back(m.Ten);
  EXPECT_EQ(ten, (std::vector<std::string>{"Alpha", "an", "beta", "Bê", "zeta", "Đông Á"}));
  EXPECT_EQ(cfg.Peers[0].Ten, "Đông Á");  // the stored order is untouched
}

// Finding a free address and adding the client must be one step under a lock. Otherwise two
// threads could both see the same address as free and both take it.
TEST_F(SoDangKyMayKhach, ConcurrentAddsGetDistinctAddressesAndAllReachTheFile) {
  std::vector<std::thread> luong;
  for (int t = 0; t < 8; ++t) {
    luong.emplace_back([this, t] {
      for (int i = 0; i < 10; ++i) themMayKhach(so, "may " + std::to_string(t * 10 + i), "");
    });
  }
  // All threads must be finished before cfg is read here, since the test itself takes no lock.
  for (auto& l : luong) l.join();
  std::set<std::string> dc;
  for (const MayKhach& m : cfg.Peers) dc.insert(m.DiaChiVPN);
  // Eight threads with ten clients each make 80. A shared address or a lost client would make the
  // set smaller.
  EXPECT_EQ(dc.size(), 80u);

  CauHinh doc;
  ASSERT_FALSE(giaiMaCauHinh(json(), doc));
  // The file must hold all 80 too: a save with an older list landing last would leave some out.
  EXPECT_EQ(doc.Peers.size(), 80u);
}

}  // namespace
