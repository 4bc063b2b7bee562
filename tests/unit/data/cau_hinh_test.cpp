// Loading, first run and saving of the configuration file.
#include "data/cau_hinh.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/mat_ma.h"
#include "platform/paths.h"
#include "support/thu_muc_tam.h"

namespace {

using kiem_thu::docHet;
using kiem_thu::ghiHet;
using kiem_thu::tonTai;

// Loads and saves the configuration in the fixture's data folder and checks what ends up on disk,
// on standard output and in cfg. With no rededo.json there, napCauHinh does the first-run set-up,
// so most cases begin with chayLanDau; several then damage, remove or block a file and call
// napCauHinh or luuCauHinh again. The folder and cfg carry state from step to step, so the order
// of calls within a case matters. The last case stands apart and checks how the program's data
// directory is chosen.
class NapCauHinh : public kiem_thu::ThuMucDuLieuTam {
 protected:
  // Runs the first-run set-up and returns what it printed.
  std::string chayLanDau() {
    // Capture has to start before the load, since the banner is printed during that call;
    // GetCapturedStdout ends it and hands over the text.
    testing::internal::CaptureStdout();
    Loi loi = so.napCauHinh();
    std::string in = testing::internal::GetCapturedStdout();
    // EXPECT, not ASSERT: gtest's fatal checks return without a value, which does not compile in a
    // function returning a string.
    EXPECT_FALSE(loi) << loi.text();
    return in;
  }

  std::vector<std::string> tepTrongThuMuc() {
    std::vector<std::string> ra;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::u8path(duLieu()))) {
      ra.push_back(e.path().filename().u8string());
    }
    // directory_iterator gives entries in no set order; sorting lets callers compare with a fixed
    // list.
    std::sort(ra.begin(), ra.end());
    return ra;
  }
};

TEST_F(NapCauHinh, FirstRunCreatesExactlyTheFileAndTheNote) {
  std::string in = chayLanDau();
  // The whole listing is compared, so a leftover temporary file fails here just as a missing note
  // does.
  EXPECT_EQ(tepTrongThuMuc(),
            (std::vector<std::string>{"mat-khau-ban-dau.txt", "rededo.chot", "rededo.json"}));
  EXPECT_EQ(so.duongDanFile(), file("rededo.json"));

  // The banner and the note show the same 10-character password.
  const std::string vach(50, '=');
  ASSERT_EQ(in.substr(0, 51), vach + "\n");
  size_t p = in.find("   Mat khau           : ");
  ASSERT_NE(p, std::string::npos) << in;
  // The label is 24 characters long, so the password starts at p + 24. Taking exactly 10 also
  // checks its length: with a longer or shorter one, the banner rebuilt around mk below would not
  // match.
  std::string mk = in.substr(p + 24, 10);
  EXPECT_EQ(in, vach + "\n ZEK VPN - KHOI TAO LAN DAU\n   Tai khoan quan tri : admin\n" +
                    "   Mat khau           : " + mk + "\n" +
                    "   (Dang nhap xong doi mat khau trong muc Thiet lap)\n" + vach + "\n");
  EXPECT_EQ(docHet(file("mat-khau-ban-dau.txt")),
            "ZEK VPN\r\nTai khoan: admin\r\nMat khau: " + mk +
                "\r\n\r\nDang nhap xong hay DOI mat khau (muc Thiet lap) va XOA file nay.\r\n");

  EXPECT_EQ(cfg.DiaChiMC, "10.0.0.1");
  EXPECT_EQ(cfg.MaskMang, 24);
  EXPECT_EQ(cfg.CongLang, 51820);
  EXPECT_EQ(cfg.DiemCuoi, "");
  EXPECT_EQ(cfg.AdminUser, "admin");
  EXPECT_EQ(cfg.AdminSalt.size(), 16u);
  EXPECT_EQ(cfg.AdminHash.size(), 64u);
  EXPECT_EQ(cfg.DiaChiWeb, "127.0.0.1:8777");
  EXPECT_EQ(cfg.TenTunnel, "rededo");
  // Ties the printed password to the stored salt and hash, so the banner cannot show one that the
  // record refuses.
  EXPECT_TRUE(kiemTraMatKhau(mk, cfg.AdminSalt, cfg.AdminHash));
  EXPECT_EQ(cfg.KhoaRiengMC.size(), 44u);

  std::string json = docHet(file("rededo.json"));
  EXPECT_NE(json.find("\"peers\": []\n}"), std::string::npos);
  EXPECT_NE(json.back(), '\n');
}

TEST_F(NapCauHinh, LoadsTheSavedRecordOnTheNextStart) {
  chayLanDau();
  CauHinh truoc = cfg;
  // Blanks the record in memory, so the values compared below can only have come from the file.
  cfg = CauHinh();
  ASSERT_FALSE(so.napCauHinh());
  EXPECT_EQ(cfg.KhoaRiengMC, truoc.KhoaRiengMC);
  EXPECT_EQ(cfg.AdminHash, truoc.AdminHash);
}

TEST_F(NapCauHinh, MalformedFileIsReportedAndLeftUntouched) {
  chayLanDau();
  // The first text is valid JSON with words where a number belongs, the second is no JSON at all;
  // both must give the same prefix.
  for (const char* hong : {"{\"mask_mang\": \"hai bon\"}", "{ khong phai json"}) {
    ghiHet(file("rededo.json"), hong);
    Loi loi = so.napCauHinh();
    ASSERT_TRUE(loi);
    EXPECT_EQ(loi.text().rfind("doc cau hinh loi: ", 0), 0u) << loi.text();
    // The prefix is 18 characters, so anything longer carries a detail after it.
    EXPECT_GT(loi.text().size(), 18u);
    EXPECT_EQ(docHet(file("rededo.json")), hong);
  }
}

TEST_F(NapCauHinh, HarmfulValuesAreRefusedAtLoadAndTheFileKept) {
  chayLanDau();
  const std::string json = docHet(file("rededo.json"));
  auto thay = [&](const std::string& tu, const std::string& thanh) {
    std::string s = json;
    size_t p = s.find(tu);
    EXPECT_NE(p, std::string::npos) << tu;
    return s.replace(p, tu.size(), thanh);
  };
  // The two login cases keep the JSON valid: "admin_hash": "abc" becomes "admin_hash": "", "x":
  // "abc", which empties the field and moves its old value to an unknown key.
  const struct {
    std::string file;
    const char* loi;
  } bang[] = {
      {thay("\"ten_tunnel\": \"rededo\"", "\"ten_tunnel\": \"../../evil\""),
       "doc cau hinh loi: truong \"ten_tunnel\""},
      {thay("\"mask_mang\": 24", "\"mask_mang\": 0"),
       "doc cau hinh loi: truong \"mask_mang\" can tu 8 den 30, gap 0"},
      {thay("\"admin_hash\": \"", "\"admin_hash\": \"\", \"x\": \""),
       "doc cau hinh loi: truong \"admin_hash\" rong"},
      {thay("\"admin_salt\": \"", "\"admin_salt\": \"\", \"x\": \""),
       "doc cau hinh loi: truong \"admin_salt\" rong"},
  };
  for (const auto& c : bang) {
    ghiHet(file("rededo.json"), c.file);
    Loi loi = so.napCauHinh();
    ASSERT_TRUE(loi) << c.loi;
    EXPECT_EQ(loi.text().rfind(c.loi, 0), 0u) << loi.text();
    EXPECT_EQ(docHet(file("rededo.json")), c.file);
  }
  EXPECT_EQ(tepTrongThuMuc(),
            (std::vector<std::string>{"mat-khau-ban-dau.txt", "rededo.chot", "rededo.json"}));
}

TEST_F(NapCauHinh, FirstRunWithoutItsNoteKeepsNoRecordAndPrintsNoPassword) {
  // A folder in the note's place makes its write fail.
  std::filesystem::create_directories(std::filesystem::u8path(file("mat-khau-ban-dau.txt")));
  testing::internal::CaptureStdout();
  Loi loi = so.napCauHinh();
  // The capture ends before the first ASSERT, which would otherwise leave the test with output
  // still redirected. chayLanDau does not fit here because it expects success.
  std::string in = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loi);
  EXPECT_EQ(loi.text().rfind("ghi file mat khau loi: ", 0), 0u) << loi.text();
  EXPECT_GT(loi.text().size(), 23u);
  EXPECT_EQ(in, "");
  // A record left behind would make the next start an ordinary load, with a password nobody was
  // shown.
  EXPECT_FALSE(tonTai(file("rededo.json")));
  EXPECT_FALSE(tonTai(file("rededo.json.tmp")));

  // Once the note can be written, the next start sets everything up.
  std::filesystem::remove(std::filesystem::u8path(file("mat-khau-ban-dau.txt")));
  std::string lanSau = chayLanDau();
  size_t p = lanSau.find("   Mat khau           : ");
  ASSERT_NE(p, std::string::npos) << lanSau;
  std::string mk = lanSau.substr(p + 24, 10);
  EXPECT_NE(docHet(file("mat-khau-ban-dau.txt")).find("Mat khau: " + mk + "\r\n"),
            std::string::npos);
  EXPECT_TRUE(kiemTraMatKhau(mk, cfg.AdminSalt, cfg.AdminHash));
}

TEST_F(NapCauHinh, LaterFirstRunReplacesAnOldNote) {
  chayLanDau();
  std::string ghiChu = docHet(file("mat-khau-ban-dau.txt"));
  // Only the record goes; the old note stays, so the next load is a first run that must overwrite
  // it with a new password.
  std::filesystem::remove(std::filesystem::u8path(file("rededo.json")));
  chayLanDau();
  EXPECT_NE(docHet(file("mat-khau-ban-dau.txt")), ghiChu);
}

TEST_F(NapCauHinh, StaleTemporaryFileNeitherDisturbsNorSurvivesASave) {
  chayLanDau();
  std::string json = docHet(file("rededo.json"));
  ghiHet(file("rededo.json.tmp"), "{ nua chung");
  ASSERT_FALSE(so.napCauHinh());
  ASSERT_FALSE(so.luuCauHinh());
  EXPECT_FALSE(tonTai(file("rededo.json.tmp")));
  // cfg was not changed between load and save, so the saved bytes must equal the first ones.
  EXPECT_EQ(docHet(file("rededo.json")), json);
}

TEST_F(NapCauHinh, FailedSaveKeepsThePreviousFile) {
  chayLanDau();
  std::string json = docHet(file("rededo.json"));
  // A folder in the temporary file's place makes its write fail.
  std::filesystem::create_directory(std::filesystem::u8path(file("rededo.json.tmp")));
  // Changes the record in memory first, so a save that did reach rededo.json would show in its
  // bytes.
  cfg.DiemCuoi = "vpn.vi-du.vn:51820";
  EXPECT_TRUE(so.luuCauHinh());
  EXPECT_EQ(docHet(file("rededo.json")), json);
}

// A save cut short by kill -9 leaves its temporary file, a whole copy of the
// private keys: the next load deletes it, and nothing else.
TEST_F(NapCauHinh, ALoadDeletesTheTemporaryFilesOfSavesCutShort) {
  chayLanDau();
  // These names have two numbers between the file's name and .tmp; that form is what the load
  // clears away.
  for (const char* ten : {"rededo.json.4242.1.tmp", "rededo.json.7.30.tmp"}) {
    ghiHet(file(ten), "{\"khoa_rieng_mc\": \"nua chung\"");
  }
  // Near misses that must stay: another ending, a word in place of the numbers, and the temporary
  // file of a different file. The folder made below has a fitting name but is not a file, so it
  // stays too.
  ghiHet(file("rededo.json.bak"), "giu");
  ghiHet(file("rededo.json.ban-sao.tmp"), "cua nguoi quan tri");
  ghiHet(file("rededo.conf.4242.1.tmp"), "cua lan ap dung");
  std::filesystem::create_directory(std::filesystem::u8path(file("rededo.json.9.9.tmp")));
  ASSERT_FALSE(so.napCauHinh());
  EXPECT_EQ(tepTrongThuMuc(),
            (std::vector<std::string>{
                "mat-khau-ban-dau.txt", "rededo.chot", "rededo.conf.4242.1.tmp", "rededo.json",
                "rededo.json.9.9.tmp", "rededo.json.bak", "rededo.json.ban-sao.tmp"}));
}

TEST(ThuMucDuLieu, DefaultsWhenProgramDataIsUnsetOrEmpty) {
#ifdef _WIN32
  const std::string macDinh = "C:\\ProgramData";
#else
  const std::string macDinh = "/var/lib";
#endif
  // The cast gives both list elements one type; a bare nullptr beside a string literal would not
  // deduce. Null stands for an unset variable.
  for (const char* v : {static_cast<const char*>(nullptr), ""}) {
    kiem_thu::datBienMoiTruong("ProgramData", v);
    EXPECT_EQ(platform::thuMucProgramData(), macDinh);
  }
  // The same process now gets a different answer, so the variable has to be read on each call and
  // not remembered.
  kiem_thu::datBienMoiTruong("ProgramData", "/x");
  EXPECT_EQ(platform::thuMucProgramData(), "/x");
}

}  // namespace
