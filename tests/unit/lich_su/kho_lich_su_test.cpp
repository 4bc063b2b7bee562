// Opening the history: the schema and its version, a damaged or foreign file
// moved aside and a new history working, a folder where none can be made;
// and the stored events with their filter and pages.
#include "lich_su/kho_lich_su.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lich_su/kho_lich_su_gia.h"
#include "lich_su/luoc_do.h"
#include "lich_su/sqlite.h"

namespace fs = std::filesystem;

namespace {

using kiem_thu::docHet;
using kiem_thu::ghiHet;

// Nothing is opened in advance here: a test prepares the folder and then calls mo(), which must
// come before hoatDong(), as that goes through kho.
class MoLichSu : public kiem_thu::KhoLichSuGia {
 protected:
  // The names in the folder that start with the history's file name.
  std::vector<std::string> cacFile() {
    std::vector<std::string> ra;
    for (const auto& e : fs::directory_iterator(fs::u8path(thuMuc))) {
      std::string ten = e.path().filename().u8string();
      // A match at position 0 only, so names that continue after the history's name, such as
      // SQLite's side files and the .hong- copies, are listed too.
      if (ten.rfind(lich_su::kFileLichSu, 0) == 0) ra.push_back(ten);
    }
    // directory_iterator gives names in no set order.
    std::sort(ra.begin(), ra.end());
    return ra;
  }
  int64_t phienBan() {
    KetQua<std::unique_ptr<lich_su::KetNoi>> kn = lich_su::KetNoi::mo(file(lich_su::kFileLichSu));
    // EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a function
    // that returns one.
    EXPECT_FALSE(kn.loi);
    return kn.giaTri->soDon("PRAGMA user_version").giaTri;
  }
  // The history works: a sample goes in and comes back.
  void hoatDong() {
    // The peer is tied to the client by key: may("a") carries KHOA-a. A first sample counts in
    // full, so 42 received reads back as 42.
    mau(kMoc, {may("a")}, {{"KHOA-a", kMoc, 42, 1}});
    EXPECT_EQ(kho->tongKhoang("a", kMoc, kMoc + 86400).giaTri.nhan, 42);
    EXPECT_EQ(kho->lanCuoiThay()["a"], kMoc);
  }
};

TEST_F(MoLichSu, ANewFileGetsTheSchemaAndItsVersionInWalMode) {
  mo();
  EXPECT_EQ(kho->canhBao(), "");
  EXPECT_TRUE(kho->dangGhi());
  hoatDong();
  // Closes the history, so that what follows is read from the file by connections of the test's
  // own.
  kho.reset();
  EXPECT_EQ(phienBan(), lich_su::kPhienBanLuocDo);
  KetQua<std::unique_ptr<lich_su::KetNoi>> kn = lich_su::KetNoi::mo(file(lich_su::kFileLichSu));
  // WAL mode is kept in the database file itself, so a later connection still reports it.
  EXPECT_EQ(kn.giaTri->chuDon("PRAGMA journal_mode").giaTri, "wal");
  // Opened again, the file is taken as it is.
  kn.giaTri.reset();
  mo();
  EXPECT_EQ(kho->canhBao(), "");
  EXPECT_EQ(kho->tongKhoang("a", kMoc, kMoc + 86400).giaTri.nhan, 42);
}

// What lies at lich_su.db before the start; every one is moved aside.
struct CaseHong {
  const char* ten;
  // A plain function pointer: the cases' lambdas can capture nothing and get the path as their
  // argument.
  void (*lam)(const std::string& duongDan);
};

TEST_F(MoLichSu, ADamagedFileIsMovedAsideAndANewHistoryWorks) {
  const CaseHong cases[] = {
      {"text that is no database", [](const std::string& p) { ghiHet(p, std::string(5000, 'x')); }},
      {"a database of a newer program",
       [](const std::string& p) {
         auto kn = lich_su::KetNoi::mo(p);
         ASSERT_FALSE(kn.giaTri->thucThi("CREATE TABLE t(x); PRAGMA user_version = 99"));
       }},
      {"a database of this version with a table dropped",
       [](const std::string& p) {
         auto kn = lich_su::KetNoi::mo(p);
         // Schema and version are made right first, so only the missing table tells this file from
         // a good one.
         ASSERT_FALSE(lich_su::chuanBiLuocDo(*kn.giaTri));
         ASSERT_FALSE(kn.giaTri->thucThi("DROP TABLE gio"));
       }},
      {"a database whose pages were overwritten",
       [](const std::string& p) {
         {
           auto kn = lich_su::KetNoi::mo(p);
           // With journal_mode=DELETE the rows end up in the main file, not in a -wal file beside
           // it. 2000 rows of 100 random bytes make some 200000 bytes before the index, well over
           // the 40000 needed below.
           ASSERT_FALSE(kn.giaTri->thucThi(
               "PRAGMA journal_mode=DELETE; CREATE TABLE t(x); "
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
               "INSERT INTO t SELECT randomblob(100) FROM n; CREATE INDEX ti ON t(x)"));
         }
         std::string bytes = docHet(p);
         ASSERT_GT(bytes.size(), 40000u);
         // The first 8192 bytes stay, SQLite's header among them, so the file still looks like a
         // database and only its later content is broken.
         for (size_t i = 8192; i < 40000; ++i) bytes[i] = static_cast<char>(i * 7);
         ghiHet(p, bytes);
       }},
  };
  for (const CaseHong& c : cases) {
    SCOPED_TRACE(c.ten);
    // The last case's history lets go of its files before the folder is removed; the empty folder
    // then makes the count of moved files below this case's own.
    kho.reset();
    fs::remove_all(fs::u8path(thuMuc));
    fs::create_directories(fs::u8path(thuMuc));
    c.lam(file(lich_su::kFileLichSu));
    std::string cu = docHet(file(lich_su::kFileLichSu));
    // Otherwise the line logged for an earlier case would satisfy the log check below.
    mt.xoaNhatKy();

    mo();
    EXPECT_NE(kho->canhBao().find("Lịch sử lưu lượng bị hỏng"), std::string::npos)
        << kho->canhBao();
    EXPECT_NE(kho->canhBao().find("lich_su.db.hong-"), std::string::npos) << kho->canhBao();
    EXPECT_TRUE(kho->dangGhi());
    hoatDong();
    std::vector<std::string> ds = cacFile();
    std::vector<std::string> ben;
    for (const std::string& t : ds) {
      if (t.find(".hong-") != std::string::npos) ben.push_back(t);
    }
    ASSERT_EQ(ben.size(), 1u) << testing::PrintToString(ds);
    // Compared inside EXPECT_TRUE, so a mismatch does not print the whole binary file.
    EXPECT_TRUE(docHet(file(ben[0])) == cu);  // moved whole, never changed
    bool daGhi = false;
    for (const std::string& d : mt.dongNhatKy()) {
      daGhi = daGhi || d.find("Lich su: da chuyen file hong sang") != std::string::npos;
    }
    EXPECT_TRUE(daGhi);
  }
}

TEST_F(MoLichSu, WithoutAPlaceForTheFileTheProgramRunsWithoutHistory) {
  thuMuc = kiem_thu::thuMucTamMoi();  // never created
  mo();
  EXPECT_FALSE(kho->dangGhi());
  EXPECT_NE(kho->canhBao().find("chương trình chạy không có lịch sử"), std::string::npos);
  // Called directly, because mau() asserts that there is no error and here one must come back.
  EXPECT_TRUE(kho->ghiMau(kMoc, {may("a")}, bang({{"KHOA-a", kMoc, 1, 1}})));
  kho->ghiSuKien({kMoc, "127.0.0.1", "admin", "Khoa may khach", "A", "a", "", false});
  // Reads of events and hours report an error, while the month's totals just come back empty.
  EXPECT_TRUE(kho->suKien("", 0, 10).loi);
  EXPECT_TRUE(kho->theoGio("a", kMoc, kMoc + 3600).loi);
  EXPECT_TRUE(kho->tongTuDauThang(kMoc).empty());
}

class SuKienLichSu : public MoLichSu {
 protected:
  void SetUp() override {
    // The base comes first: it makes the folder and sets the clock that mo() relies on.
    MoLichSu::SetUp();
    mo();
  }
};

TEST_F(SuKienLichSu, EventsComeNewestFirstFilteredWithoutCaseOrDiacriticsAndPaged) {
  // Even numbers open and odd ones lock: 13 and 12 events, one second apart, with number 24 the
  // newest of them.
  for (int i = 0; i < 25; ++i) {
    kho->ghiSuKien({kMoc + i, "127.0.0.1", "admin", i % 2 ? "Khóa máy khách" : "Mở máy khách",
                    "Công ty " + std::to_string(i), "id" + std::to_string(i), "", false});
  }
  kho->ghiSuKien({kMoc + 100, "", "", "Tự khóa do hết hạn", "Kế_toán 100%", "x", "loi: het", true});

  KetQua<lich_su::TrangSuKien> tatCa = kho->suKien("", 0, 10);
  ASSERT_FALSE(tatCa.loi);
  EXPECT_EQ(tatCa.giaTri.tong, 26u);
  ASSERT_EQ(tatCa.giaTri.suKien.size(), 10u);
  EXPECT_EQ(tatCa.giaTri.suKien[0].tenMay, "Kế_toán 100%");
  EXPECT_TRUE(tatCa.giaTri.suKien[0].loi);
  EXPECT_EQ(tatCa.giaTri.suKien[0].ketQua, "loi: het");
  EXPECT_EQ(tatCa.giaTri.suKien[1].thoiDiem, kMoc + 24);

  struct {
    const char* loc;
    size_t boQua, soToiDa;
    // All matches, counted before paging: "khóa" finds the 12 odd events and the automatic lock,
    // 13; skipping 11 leaves two names though five were asked for.
    size_t tong;
    std::vector<std::string> ten;  // the page's client names
  } cases[] = {
      {"KHOA", 0, 3, 13, {"Kế_toán 100%", "Công ty 23", "Công ty 21"}},
      {"khóa", 11, 5, 13, {"Công ty 3", "Công ty 1"}},
      {"cong ty 2",
       0,
       100,
       6,
       {"Công ty 24", "Công ty 23", "Công ty 22", "Công ty 21", "Công ty 20", "Công ty 2"}},
      // LIKE's wildcards are taken as they are.
      {"%", 0, 10, 1, {"Kế_toán 100%"}},
      {"e%t", 0, 10, 0, {}},
      {"y_2", 0, 10, 0, {}},
      {"ke_toan", 0, 10, 1, {"Kế_toán 100%"}},
      {"admin 127.0.0.1", 0, 10, 0, {}},
      {"127.0.0.1", 30, 10, 25, {}},
  };
  for (const auto& c : cases) {
    KetQua<lich_su::TrangSuKien> kq = kho->suKien(c.loc, c.boQua, c.soToiDa);
    ASSERT_FALSE(kq.loi) << c.loc;
    EXPECT_EQ(kq.giaTri.tong, c.tong) << c.loc;
    std::vector<std::string> ten;
    for (const lich_su::SuKien& sk : kq.giaTri.suKien) ten.push_back(sk.tenMay);
    EXPECT_EQ(ten, c.ten) << c.loc;
  }
}

TEST_F(SuKienLichSu, EventsAgeOutAfterTwoYears) {
  kho->ghiSuKien({kMoc, "::1", "admin", "Luu thiet lap", "", "", "", false});
  // A sample without clients just moves the clock on. At exactly 730 days the event is still
  // there; the sample an hour and a second later finds it gone.
  mau(kMoc + 730 * 86400, {}, {});
  EXPECT_EQ(kho->suKien("", 0, 10).giaTri.tong, 1u);
  mau(kMoc + 730 * 86400 + 3601, {}, {});
  EXPECT_EQ(kho->suKien("", 0, 10).giaTri.tong, 0u);
}

}  // namespace
