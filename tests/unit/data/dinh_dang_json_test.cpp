// The byte layout of rededo.json and how it is read back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/cau_hinh.h"
#include "support/thu_muc_tam.h"

namespace {

// Pins the text form of the configuration from both sides: maHoaCauHinh and vietCauHinh write it,
// giaiMaCauHinh reads it. mauCauHinh builds a small record and kFileMau holds the exact bytes
// expected for it, and the cases vary one or the other. Reading is checked for what it tolerates,
// what it refuses and its limits on numbers, UTF-8 and nesting. Writing is checked against the
// JSON library's own output, and the piecewise writer against the text made in one go.
CauHinh mauCauHinh() {
  CauHinh ch;
  ch.KhoaRiengMC = "cHJpdg==";
  ch.KhoaCongMC = "cHVi";
  ch.DiaChiMC = "10.0.0.1";
  ch.MaskMang = 24;
  ch.CongLang = 51820;
  ch.DiemCuoi = "";
  ch.AdminUser = "admin";
  ch.AdminSalt = "SALT";
  ch.AdminHash = "abc";
  ch.DiaChiWeb = "127.0.0.1:8777";
  ch.TenTunnel = "rededo";
  MayKhach m;
  m.Id = "AbCd2345";
  m.Ten = "Công ty <A&B>";
  m.GhiChu = "dòng\xE2\x80\xA8hai";
  m.DiaChiVPN = "10.0.0.2";
  m.KhoaRieng = "kr";
  m.KhoaCong = "kc";
  m.Bat = true;
  // A two-digit fraction and an offset other than UTC: both must come back as written, neither
  // padded nor converted.
  m.Tao = ThoiDiem::docRfc3339("2026-12-15T21:04:05.12+07:00").giaTri;
  ch.Peers = {m};
  return ch;
}

// The expected text ends at the closing brace with no newline, and any change to key order,
// indentation or escapes breaks the comparisons with it.
const char kFileMau[] =
    "{\n"
    "  \"khoa_rieng_mc\": \"cHJpdg==\",\n"
    "  \"khoa_cong_mc\": \"cHVi\",\n"
    "  \"dia_chi_mc\": \"10.0.0.1\",\n"
    "  \"mask_mang\": 24,\n"
    "  \"cong_lang\": 51820,\n"
    "  \"diem_cuoi\": \"\",\n"
    "  \"admin_user\": \"admin\",\n"
    "  \"admin_salt\": \"SALT\",\n"
    "  \"admin_hash\": \"abc\",\n"
    "  \"dia_chi_web\": \"127.0.0.1:8777\",\n"
    "  \"ten_tunnel\": \"rededo\",\n"
    "  \"peers\": [\n"
    "    {\n"
    "      \"id\": \"AbCd2345\",\n"
    "      \"ten\": \"Công ty \\u003cA\\u0026B\\u003e\",\n"
    "      \"ghi_chu\": \"dòng\\u2028hai\",\n"
    "      \"dia_chi_vpn\": \"10.0.0.2\",\n"
    "      \"khoa_rieng\": \"kr\",\n"
    "      \"khoa_cong\": \"kc\",\n"
    "      \"bat\": true,\n"
    "      \"tao\": \"2026-12-15T21:04:05.12+07:00\"\n"
    "    }\n"
    "  ]\n"
    "}";

TEST(DinhDangJson, WritesTheExactLayout) {
  KetQua<std::string> ra = maHoaCauHinh(mauCauHinh());
  ASSERT_FALSE(ra.loi);
  EXPECT_EQ(ra.giaTri, kFileMau);
}

TEST(DinhDangJson, ReadsBackWhatItWrote) {
  CauHinh doc;
  ASSERT_FALSE(giaiMaCauHinh(kFileMau, doc));
  EXPECT_EQ(maHoaCauHinh(doc).giaTri, kFileMau);
  ASSERT_EQ(doc.Peers.size(), 1u);
  EXPECT_EQ(doc.Peers[0].Ten, "Công ty <A&B>");
  // +07:00 is kept as 7 * 3600 = 25200 seconds beside the time, which lets the text be written
  // back with its own offset.
  EXPECT_EQ(doc.Peers[0].Tao.lechGiay, 7 * 3600);
}

TEST(DinhDangJson, AccountFieldsAreWrittenOnlyWhenSetAndReadBack) {
  CauHinh ch = mauCauHinh();
  ch.AdminTotp = "JBSWY3DPEHPK3PXP";
  ch.AdminMaDuPhong = {"s1:h1", "s2:h2"};
  TaiKhoan xem;
  xem.Ten = "Bình <xem>";
  xem.Hash = "h";
  xem.Salt = "s";
  xem.VaiTro = "chi_xem";
  // qt starts as a copy of xem and adds a TOTP secret and a backup code, so the list holds one
  // account without the optional members and one with them.
  TaiKhoan qt = xem;
  qt.Ten = "an";
  qt.VaiTro = "quan_tri";
  qt.Totp = "MZXW6YQ";
  qt.MaDuPhong = {"s3:h3"};
  ch.DsTaiKhoan = {xem, qt};
  std::string s = maHoaCauHinh(ch).giaTri;
  // Each fragment includes the neighbouring keys, so it fixes the position as well as the text:
  // admin_totp follows admin_hash, and tai_khoan sits between ten_tunnel and peers. The first
  // account ends right after vai_tro, which shows that empty optional members leave no key behind.
  const char* const phan[] = {
      "  \"admin_hash\": \"abc\",\n"
      "  \"admin_totp\": \"JBSWY3DPEHPK3PXP\",\n"
      "  \"admin_ma_du_phong\": [\n"
      "    \"s1:h1\",\n"
      "    \"s2:h2\"\n"
      "  ],\n"
      "  \"dia_chi_web\"",
      "  \"ten_tunnel\": \"rededo\",\n"
      "  \"tai_khoan\": [\n"
      "    {\n"
      "      \"ten\": \"Bình \\u003cxem\\u003e\",\n"
      "      \"hash\": \"h\",\n"
      "      \"salt\": \"s\",\n"
      "      \"vai_tro\": \"chi_xem\"\n"
      "    },\n"
      "    {\n"
      "      \"ten\": \"an\",\n"
      "      \"hash\": \"h\",\n"
      "      \"salt\": \"s\",\n"
      "      \"vai_tro\": \"quan_tri\",\n"
      "      \"totp\": \"MZXW6YQ\",\n"
      "      \"ma_du_phong\": [\n"
      "        \"s3:h3\"\n"
      "      ]\n"
      "    }\n"
      "  ],\n"
      "  \"peers\": [\n",
  };
  for (const char* p : phan) EXPECT_NE(s.find(p), std::string::npos) << p << "\n---\n" << s;

  CauHinh doc;
  ASSERT_FALSE(giaiMaCauHinh(s, doc));
  EXPECT_EQ(maHoaCauHinh(doc).giaTri, s);
  EXPECT_EQ(doc.AdminTotp, ch.AdminTotp);
  EXPECT_EQ(doc.AdminMaDuPhong, ch.AdminMaDuPhong);
  ASSERT_EQ(doc.DsTaiKhoan.size(), 2u);
  EXPECT_EQ(doc.DsTaiKhoan[0].Ten, "Bình <xem>");
  EXPECT_EQ(doc.DsTaiKhoan[1].MaDuPhong, qt.MaDuPhong);

  // Turned off again, the file is the one written before them, byte for byte.
  doc.AdminTotp.clear();
  doc.AdminMaDuPhong.clear();
  doc.DsTaiKhoan.clear();
  EXPECT_EQ(maHoaCauHinh(doc).giaTri, kFileMau);
}

TEST(DinhDangJson, EmptyListIsBracketsOnTheKeysLine) {
  CauHinh ch = mauCauHinh();
  // A list that held a client and was emptied is written as [], unlike a list that was never
  // there, which the next case covers.
  ch.Peers.clear();
  std::string s = maHoaCauHinh(ch).giaTri;
  EXPECT_NE(s.find("\n  \"peers\": []\n}"), std::string::npos) << s;
}

TEST(DinhDangJson, NullOrMissingPeersStayNullUntilAClientIsAdded) {
  // A null list and an absent one both read as empty and are both written as null, so saving a
  // loaded file does not turn null into [].
  for (const char* f : {R"({"peers": null, "ten_tunnel": "t"})", R"({"ten_tunnel": "t"})"}) {
    CauHinh ch;
    ASSERT_FALSE(giaiMaCauHinh(f, ch)) << f;
    EXPECT_TRUE(ch.Peers.empty());
    std::string s = maHoaCauHinh(ch).giaTri;
    EXPECT_NE(s.find("\"peers\": null\n}"), std::string::npos) << s;
  }
}

TEST(DinhDangJson, MatchesKeysWithoutCaseAndIgnoresUnknownMembers) {
  CauHinh ch;
  // Keys differ from the written form only in case, and unknown members appear at the top level,
  // nested, and inside a client.
  ASSERT_FALSE(giaiMaCauHinh(
      R"({"DIA_CHI_MC": "10.9.9.1", "Mask_Mang": 16, "thua": [1, {"x": 2}],
          "peers": [{"ID": "x", "Bat": true, "la": 1}]})",
      ch));
  EXPECT_EQ(ch.DiaChiMC, "10.9.9.1");
  EXPECT_EQ(ch.MaskMang, 16);
  ASSERT_EQ(ch.Peers.size(), 1u);
  EXPECT_EQ(ch.Peers[0].Id, "x");
  EXPECT_TRUE(ch.Peers[0].Bat);
  // Unknown members are skipped on reading and not carried over, so a save drops them.
  EXPECT_EQ(maHoaCauHinh(ch).giaTri.find("thua"), std::string::npos);
}

TEST(DinhDangJson, RefusesMalformedFilesAndWrongTypes) {
  // Types are strict: 1e3 is refused although its value is whole, and so is a number or a boolean
  // in quotes. 9223372036854775808 is one more than the largest int64_t and must be an error, not
  // wrap round.
  const char* bang[] = {
      "",
      "khong phai json",
      "{\"mask_mang\": 24,}",
      "[1, 2]",
      "{\"mask_mang\": \"24\"}",
      "{\"mask_mang\": 24.5}",
      "{\"mask_mang\": 1e3}",
      "{\"cong_lang\": 9223372036854775808}",
      "{\"cong_lang\": 99999999999999999999999}",
      "{\"dia_chi_mc\": 10}",
      "{\"peers\": {}}",
      "{\"peers\": [{\"bat\": \"true\"}]}",
      "{\"peers\": [{\"tao\": \"hom qua\"}]}",
      "{\"peers\": [5]}",
  };
  for (const char* f : bang) {
    CauHinh ch;
    Loi loi = giaiMaCauHinh(f, ch);
    EXPECT_TRUE(loi) << f;
    EXPECT_FALSE(loi.text().empty()) << f;
  }
  CauHinh ch;
  // The lower bound itself is valid: the same digits refused above as a positive number fit once
  // negative.
  EXPECT_FALSE(giaiMaCauHinh("{\"cong_lang\": -9223372036854775808}", ch));
  EXPECT_EQ(ch.CongLang, INT64_MIN);
}

// What the library would throw on, or walk through without end, comes back
// as an error value naming the fault.
TEST(DinhDangJson, RefusesOverflowsInvalidUtf8AndDeepNestingAsValues) {
  // Brackets enough to exhaust the stack of a reader that recurses per level, so the depth has to
  // be checked on the way down.
  const std::string sau(100000, '[');
  // 1e400 is beyond the range of a double, and is refused even under an unknown key. FF occurs
  // nowhere in UTF-8, and ED A0 80 would encode the surrogate U+D800. The last entry is also
  // unclosed, yet the depth must be what is reported.
  const struct {
    std::string file;
    const char* loi;
  } bang[] = {
      {"{\"mask_mang\": 1e400}", "1e400"},
      {"{\"cong_lang\": -1e400}", "-1e400"},
      {"{\"peers\": [{\"thua\": 1E+999}]}", "1E+999"},
      {"{\"ten_tunnel\": \"a\xFF\"}", "UTF-8"},
      {"{\"ten_tunnel\": \"\xED\xA0\x80\"}", "UTF-8"},
      {"{\"thua\": " + sau + std::string(100000, ']') + "}", "long nhau qua 64 tang"},
      {sau, "long nhau qua 64 tang"},
  };
  for (const auto& c : bang) {
    CauHinh ch;
    Loi loi = giaiMaCauHinh(c.file, ch);
    ASSERT_TRUE(loi) << c.loi;
    EXPECT_NE(loi.text().find(c.loi), std::string::npos) << loi.text();
    // The library's exception texts start with this tag; the message must be the program's own
    // wording.
    EXPECT_EQ(loi.text().find("[json.exception"), std::string::npos) << loi.text();
  }
}

TEST(DinhDangJson, NestingUpToTheLimitStillLoads) {
  // Builds a record exactly tang levels deep: for 64, the outer object and 63 arrays inside it,
  // which is the deepest that loads.
  auto longNhau = [](int tang) {
    // The record itself is the first level.
    return "{\"thua\": " + std::string(tang - 1, '[') + std::string(tang - 1, ']') + "}";
  };
  CauHinh ch;
  EXPECT_FALSE(giaiMaCauHinh(longNhau(64), ch));
  EXPECT_TRUE(giaiMaCauHinh(longNhau(65), ch));
}

TEST(DinhDangJson, EveryTruncationOfAFileIsRefused) {
  const std::string file = kFileMau;
  // Stops one byte short of the whole file. The last byte closes the outer object, so every
  // shorter prefix is incomplete, and n = 0 covers the empty file.
  for (size_t n = 0; n < file.size(); ++n) {
    CauHinh ch;
    EXPECT_TRUE(giaiMaCauHinh(file.substr(0, n), ch)) << n;
  }
}

// The client list is written without the library's tree: its bytes must be
// the library's own for every kind of text a client may hold.
TEST(DinhDangJson, TheClientListHasTheLibrarysBytesForEveryKindOfText) {
  using json = nlohmann::ordered_json;
  // Texts holding control bytes or a NUL are built with an explicit length, as a plain literal
  // would end at the NUL. One literal is split before the letter e, which the hex escape would
  // otherwise take as a digit. C0 AF is an overlong slash, and F4 90 80 80 lies above U+10FFFF.
  const std::string cac[] = {
      "",
      "Công ty TNHH",
      "a\"b\\c/d",
      std::string("\x01\x08\x09\x0a\x0c\x0d\x1f\x7f", 8),
      std::string("nul\0giua", 8),
      "<script>&amp;</script>",
      "d\xE2\x80\xA8"
      "e\xE2\x80\xA9",
      "\xFF\xFE hong \xC3",
      "\xF0\x9F\x98\x80 \xE2\x80\xAE",
      // Vietnamese beside every escape, and sequences cut short, too long
      // or out of range.
      "Công \"ty\"\n<b>\xE2\x80\xA8 Đặng Thị Ánh\t\x7f&",
      "x\xE2\x80\xA9",
      "ab\xE2",
      "\xE2\x80",
      "\xC0\xAF",
      "\xED\xA0\x80",
      "\xF4\x90\x80\x80",
      "Công ty\x80",
      // Longer than the writer's step of room, escaped six times over.
      std::string(70000, '\x01') + "\xFF",
  };
  for (const std::string& t : cac) {
    for (bool bat : {true, false}) {
      for (bool coHan : {false, true}) {
        CauHinh ch = mauCauHinh();
        MayKhach m = ch.Peers[0];
        m.Ten = t;
        // The added x puts a letter after a sequence cut short, while Ten has the same sequence at
        // the very end of the string; the two take different paths in a decoder.
        m.GhiChu = t + "x";
        m.Id = t;
        m.Bat = bat;
        if (coHan) m.HetHan = ThoiDiem::docRfc3339("2030-01-02T03:04:05Z").giaTri;
        // The plain client comes first, so the comma and line break between two clients are
        // compared as well.
        ch.Peers = {ch.Peers[0], m};
        // The library's tree of the same record, with the file's escapes.
        json j;
        for (const auto& [k, v] :
             std::vector<std::pair<const char*, std::string>>{{"khoa_rieng_mc", ch.KhoaRiengMC},
                                                              {"khoa_cong_mc", ch.KhoaCongMC},
                                                              {"dia_chi_mc", ch.DiaChiMC}}) {
          j[k] = v;
        }
        j["mask_mang"] = ch.MaskMang;
        j["cong_lang"] = ch.CongLang;
        j["diem_cuoi"] = ch.DiemCuoi;
        j["admin_user"] = ch.AdminUser;
        j["admin_salt"] = ch.AdminSalt;
        j["admin_hash"] = ch.AdminHash;
        j["dia_chi_web"] = ch.DiaChiWeb;
        j["ten_tunnel"] = ch.TenTunnel;
        j["peers"] = json::array();
        for (const MayKhach& p : ch.Peers) {
          json o;
          o["id"] = p.Id;
          o["ten"] = p.Ten;
          o["ghi_chu"] = p.GhiChu;
          o["dia_chi_vpn"] = p.DiaChiVPN;
          o["khoa_rieng"] = p.KhoaRieng;
          o["khoa_cong"] = p.KhoaCong;
          o["bat"] = p.Bat;
          o["tao"] = p.Tao.rfc3339();
          // The expiry key is present only when a date is set; without one the library's tree must
          // not have it either.
          if (p.HetHan) o["het_han"] = p.HetHan->rfc3339();
          j["peers"].push_back(o);
        }
        // Indents by 2 and keeps UTF-8 unescaped. The replace handler puts U+FFFD for invalid
        // bytes, where the default would throw.
        std::string mong = j.dump(2, ' ', false, json::error_handler_t::replace);
        // These are replaced in the finished text, which is sound because none of the five
        // characters is part of JSON's own syntax: they can only stand inside strings.
        for (const auto& [tu, thanh] :
             std::vector<std::pair<std::string, std::string>>{{"<", "\\u003c"},
                                                              {">", "\\u003e"},
                                                              {"&", "\\u0026"},
                                                              {"\xE2\x80\xA8", "\\u2028"},
                                                              {"\xE2\x80\xA9", "\\u2029"}}) {
          // The search goes on after the inserted escape, so it does not scan its own output
          // again.
          for (size_t i = mong.find(tu); i != std::string::npos;
               i = mong.find(tu, i + thanh.size())) {
            mong.replace(i, tu.size(), thanh);
          }
        }
        EXPECT_EQ(maHoaCauHinh(ch).giaTri, mong) << t << " bat=" << bat << " han=" << coHan;
      }
    }
  }
}

// A save writes the text as it is made: the pieces, joined, are the bytes
// of the whole text, with the list's one changed client put in anywhere or
// none, through values longer than a piece; a write that fails ends it.
TEST(DinhDangJson, TheTextWrittenInPiecesIsTheWholeText) {
  CauHinh ch = mauCauHinh();
  const MayKhach mau = ch.Peers[0];
  ch.Peers.clear();
  for (int i = 0; i < 600; ++i) {
    MayKhach m = mau;
    m.Id = "id" + std::to_string(i);
    m.Ten = "Công ty số " + std::to_string(i) + " <Đặng & con>";
    if (i == 300) m.GhiChu = std::string(100000, '\x01');  // longer than any piece, escaped
    ch.Peers.push_back(m);
  }
  MayKhach moi = mau;
  moi.Ten = "Chi nhánh \"mới\"";
  // Index 17 falls inside the list. The other is taken after the 600 clients were added, so it is
  // 600, one past the last. Both point at moi, which has to outlive them.
  const MotMayKhach giua{17, &moi}, cuoi{ch.Peers.size(), &moi};
  CauHinh rong = mauCauHinh();
  rong.Peers.clear();
  struct Ca {
    const CauHinh* ch;
    const MotMayKhach* mot;
  };
  // With the empty record, cuoi still carries index 600, far past the end; the two writers must
  // agree there too.
  for (const Ca& ca : {Ca{&ch, nullptr}, Ca{&ch, &giua}, Ca{&ch, &cuoi}, Ca{&rong, nullptr},
                       Ca{&rong, &cuoi}}) {
    std::string noi;
    int soPhan = 0;
    // Each piece is copied into noi during the call, so nothing here depends on how long the view
    // stays valid. Returning an empty Loi asks for the next piece.
    ASSERT_FALSE(vietCauHinh(*ca.ch, ca.mot, [&](std::string_view phan) {
      noi.append(phan);
      ++soPhan;
      return Loi();
    }));
    EXPECT_EQ(noi, maHoaCauHinh(*ca.ch, ca.mot).giaTri);
    // Only the long list has to arrive in many pieces; the empty record is short enough that no
    // number of pieces is demanded.
    if (ca.ch == &ch) {
      EXPECT_GT(soPhan, 10) << "in pieces, not whole";
    }
  }
  // The third piece fails: its error comes back and nothing more is handed on.
  int soPhan = 0;
  // The counter goes up before the comparison, so ending at exactly 3 proves there was no fourth
  // call after the error.
  Loi loi = vietCauHinh(ch, nullptr, [&](std::string_view) {
    return ++soPhan == 3 ? Loi("dia day") : Loi();
  });
  EXPECT_EQ(loi.text(), "dia day");
  EXPECT_EQ(soPhan, 3);
}

}  // namespace
