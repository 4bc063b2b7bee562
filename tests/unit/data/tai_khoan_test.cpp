// The accounts of the record: finding them, writing one back, the further
// accounts a file may hold without being refused, and the names a new
// account may have.
#include "data/tai_khoan.h"

#include <gtest/gtest.h>

#include <string>

#include "data/kiem_tra_cau_hinh.h"

namespace {

// Counts copies of s, not bytes, so a character of several bytes can be repeated, which
// std::string(n, c) cannot do: lap("ạ", 64) is 64 characters but well over 64 bytes. Zero or a
// negative n gives an empty string.
std::string lap(const std::string& s, int n) {
  std::string ra;
  for (int i = 0; i < n; ++i) ra += s;
  return ra;
}

// A record that passes kiemTraCauHinh, as the "valid" case below shows, so a test that spoils one
// field knows where the refusal comes from. The primary account sits in the Admin fields and the
// one further account, "xem", is DsTaiKhoan[0], which the cases index directly. Each call returns
// a fresh record, so no change carries over.
CauHinh hopLe() {
  CauHinh ch;
  ch.TenTunnel = "rededo";
  ch.MaskMang = 24;
  ch.CongLang = 51820;
  ch.DiaChiMC = "10.0.0.1";
  ch.AdminUser = "admin";
  ch.AdminSalt = "s";
  ch.AdminHash = "h";
  TaiKhoan tk;
  tk.Ten = "xem";
  tk.Hash = "h";
  tk.Salt = "s";
  tk.VaiTro = kVaiTroChiXem;
  ch.DsTaiKhoan = {tk};
  return ch;
}

TEST(TaiKhoan, ThePrimaryIsAlwaysAnAdministratorAndFoundByExactName) {
  CauHinh ch = hopLe();
  ch.AdminTotp = "T";
  // The optional holds its own TaiKhoan: editing it leaves ch as it was until ganTaiKhoan writes
  // it back.
  std::optional<TaiKhoan> chinh = timTaiKhoan(ch, "admin");
  ASSERT_TRUE(chinh);
  EXPECT_EQ(chinh->VaiTro, kVaiTroQuanTri);
  EXPECT_EQ(chinh->Totp, "T");
  EXPECT_EQ(timTaiKhoan(ch, "xem")->VaiTro, kVaiTroChiXem);
  EXPECT_FALSE(timTaiKhoan(ch, "Admin")) << "names keep their case";
  EXPECT_FALSE(timTaiKhoan(ch, "XEM"));
  // One primary plus one entry of DsTaiKhoan makes two, the primary first. The ASSERT stops the
  // test before an index into a shorter list.
  ASSERT_EQ(moiTaiKhoan(ch).size(), 2u);
  EXPECT_EQ(moiTaiKhoan(ch)[0].Ten, "admin");

  // Two edits with different fates: the hash must reach AdminHash, while the lowered role must be
  // dropped, since the next lookup still answers kVaiTroQuanTri.
  chinh->Hash = "moi";
  chinh->VaiTro = kVaiTroChiXem;
  ASSERT_TRUE(ganTaiKhoan(ch, *chinh));
  EXPECT_EQ(ch.AdminHash, "moi");
  EXPECT_EQ(timTaiKhoan(ch, "admin")->VaiTro, kVaiTroQuanTri) << "the primary keeps its role";
  // A name held by neither the primary nor the list is reported with false.
  TaiKhoan khong;
  khong.Ten = "khong-co";
  EXPECT_FALSE(ganTaiKhoan(ch, khong));
}

TEST(TaiKhoan, HarmfulAccountsAreRefusedAtLoad) {
  struct Ca {
    const char* moTa;
    // A plain function pointer, so the lambdas in the table may not capture anything.
    void (*sua)(CauHinh&);
    // Only a part of the message, searched for with find: the quoted field name, or "trung" for a
    // name held twice.
    const char* loi;  // nullptr: loads
  };
  const Ca cac[] = {
      {"valid", [](CauHinh&) {}, nullptr},
      {"64 characters of two bytes", [](CauHinh& c) { c.DsTaiKhoan[0].Ten = lap("ạ", 64); },
       nullptr},
      {"65 characters", [](CauHinh& c) { c.DsTaiKhoan[0].Ten = std::string(65, 'a'); }, "\"ten\""},
      {"empty name", [](CauHinh& c) { c.DsTaiKhoan[0].Ten = ""; }, "\"ten\""},
      {"control character", [](CauHinh& c) { c.DsTaiKhoan[0].Ten = "a\nb"; }, "\"ten\""},
      // Refused for a new account, but a file may hold it from before.
      {"a blank at the end", [](CauHinh& c) { c.DsTaiKhoan[0].Ten = "xem "; }, nullptr},
      {"the primary's name", [](CauHinh& c) { c.DsTaiKhoan[0].Ten = "admin"; }, "trung"},
      {"twice", [](CauHinh& c) { c.DsTaiKhoan.push_back(c.DsTaiKhoan[0]); }, "trung"},
      {"other case is another name",
       [](CauHinh& c) {
         // The copy must be renamed as well: left as "xem" it would be the "twice" case above.
         c.DsTaiKhoan.push_back(c.DsTaiKhoan[0]);
         c.DsTaiKhoan[1].Ten = "XEM";
       },
       nullptr},
      {"unknown role", [](CauHinh& c) { c.DsTaiKhoan[0].VaiTro = "admin"; }, "\"vai_tro\""},
      {"no role", [](CauHinh& c) { c.DsTaiKhoan[0].VaiTro = ""; }, "\"vai_tro\""},
      {"empty hash", [](CauHinh& c) { c.DsTaiKhoan[0].Hash = ""; }, "\"hash\""},
      {"empty salt", [](CauHinh& c) { c.DsTaiKhoan[0].Salt = ""; }, "\"salt\""},
  };
  for (const Ca& ca : cac) {
    CauHinh ch = hopLe();
    ca.sua(ch);
    // A Loi tests true when it holds an error, so a case that loads expects false.
    Loi loi = kiemTraCauHinh(ch);
    if (ca.loi == nullptr) {
      EXPECT_FALSE(loi) << ca.moTa << ": " << loi.text();
    } else {
      EXPECT_NE(loi.text().find(ca.loi), std::string::npos) << ca.moTa << ": " << loi.text();
    }
  }
}

TEST(TaiKhoan, NewPasswordsAndNames) {
  EXPECT_STREQ(saiMatKhauMoi("1234567"), "mat_khau_ngan");
  // Seven characters take more than eight bytes here, so a check on size() would let them through.
  // Seven are refused and the eight of "12345678" pass, which sets the limit between them.
  EXPECT_STREQ(saiMatKhauMoi("ạạạạạạạ"), "mat_khau_ngan") << "characters, not bytes";
  // Eight blanks are long enough, so this reaches the rule against a blank password and not the
  // one on length.
  EXPECT_STREQ(saiMatKhauMoi("        "), "mat_khau_trang");
  EXPECT_EQ(saiMatKhauMoi("12345678"), nullptr);
  EXPECT_EQ(saiTenTaiKhoan("Bình"), nullptr);
  // Here any reason will do; the table below pins the exact codes.
  EXPECT_NE(saiTenTaiKhoan(""), nullptr);
  EXPECT_NE(saiTenTaiKhoan("a\tb"), nullptr);
}

// A name is stored as typed, so one that the file would hold otherwise, or
// that looks like another name or like none, is refused.
TEST(TaiKhoan, ANewNameIsRefusedUnlessItIsStoredAndShownAsTyped) {
  const struct {
    const char* moTa;
    std::string ten;
    // The whole code is compared, so a row also fixes which rule answers: the isolates stand at
    // both ends of their name, yet "ten_ky_tu" is expected and not "ten_dau_cuoi".
    const char* sai;  // nullptr: taken
  } bang[] = {
      {"letters", "Bình", nullptr},
      {"another case", "Admin", nullptr},
      {"a blank inside", "bob tu=8.8.8.8", nullptr},
      {"joiners inside", "\U0001F469\u200D\U0001F4BB", nullptr},
      {"a variation selector at the end", "tim\u2764\uFE0F", nullptr},
      {"64 characters", lap("ạ", 64), nullptr},
      {"an invalid byte", "bad\xFFname", "ten_utf8"},
      {"another invalid byte", "bad\xFEname", "ten_utf8"},
      {"a cut sequence", "ab\xE1\xBA", "ten_utf8"},
      {"an encoded surrogate", "a\xED\xA0\x80", "ten_utf8"},
      {"empty", "", "ten_rong"},
      {"65 characters", std::string(65, 'a'), "ten_dai"},
      {"a tab", "a\tb", "ten_ky_tu"},
      {"a right-to-left override", "ad\u202Enim", "ten_ky_tu"},
      {"an isolate", "\u2066admin\u2069", "ten_ky_tu"},
      {"a right-to-left mark", "a\u200Fb", "ten_ky_tu"},
      {"an Arabic letter mark", "a\u061Cb", "ten_ky_tu"},
      {"a Braille blank alone", "\u2800", "ten_dau_cuoi"},
      {"a trailing blank", "admin ", "ten_dau_cuoi"},
      {"a leading blank", " admin", "ten_dau_cuoi"},
      {"a no-break space", "admin\u00A0", "ten_dau_cuoi"},
      {"an ideographic space", "\u3000admin", "ten_dau_cuoi"},
      {"a zero width space at the end", "admin\u200B", "ten_dau_cuoi"},
      {"a zero width space alone", "\u200B", "ten_dau_cuoi"},
      {"a byte order mark alone", "\uFEFF", "ten_dau_cuoi"},
      {"a word joiner first", "\u2060admin", "ten_dau_cuoi"},
      {"a Hangul filler alone", "\u3164", "ten_dau_cuoi"},
  };
  for (const auto& c : bang) {
    const char* sai = saiTenTaiKhoanMoi(c.ten);
    // EXPECT_STREQ takes two null pointers as equal and a null as different from any text, so
    // taken and refused names share one check.
    EXPECT_STREQ(sai, c.sai) << c.moTa;
  }
}

}  // namespace
