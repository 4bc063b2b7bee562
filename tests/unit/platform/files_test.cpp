/*
 * Runs the platform file calls on real files in a temporary folder and compares what comes back
 * with what was put in. A test builds its paths under goc, which it gets from the fixture's base,
 * acts through the platform calls, and reads the outcome back through them or through the kiem_thu
 * helpers. Errors are returned as values: a Loi that tests true means failure, so ASSERT_FALSE
 * around a call demands that it succeed. kiemTraLoi holds what several failing cases require of
 * the error's text and code.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "support/thu_muc_tam.h"

namespace {

using kiem_thu::docHet;
using kiem_thu::ghiHet;
using kiem_thu::tonTai;
using platform::noiDuongDan;

class TepTin : public kiem_thu::ThuMucDuLieuTam {
 protected:
  std::string p(const std::string& ten) const { return noiDuongDan(goc, ten); }
};

// Our error texts end without a line break or a period, and keep the code.
void kiemTraLoi(const Loi& loi, const std::string& dau) {
  // ASSERT_TRUE returns from this helper only, and the calling test goes on. It keeps back() below
  // from being called on the empty text of an error that never happened.
  ASSERT_TRUE(loi);
  // Searching backwards from position 0 can match only at position 0, so this is a "starts with"
  // test.
  EXPECT_EQ(loi.text().rfind(dau, 0), 0u) << loi.text();
  EXPECT_NE(loi.ma(), 0) << loi.text();
  // Windows' own message texts usually end in a period and a line break, which must be gone once
  // the text is part of ours.
  char cuoi = loi.text().back();
  EXPECT_TRUE(cuoi != '.' && cuoi != '\n' && cuoi != '\r' && cuoi != ' ') << loi.text();
}

TEST_F(TepTin, WholeFileIsWrittenAndReadBackByteForByte) {
  // Non-ASCII names cross the UTF-16 boundary on Windows; CR, LF and NUL
  // must come back untranslated.
  const std::string ten = p("cấu hình Đặng.json");
  // The count 17 is needed because a plain C string would end at the NUL: 8 bytes for the first
  // line with CR LF, 7 for the second, then NUL and "x". With the filler the file holds 100017
  // bytes.
  const std::string dai = std::string("dong 1\r\ndong 2\n\0x", 17) + std::string(100000, 'z');
  ASSERT_FALSE(platform::ghiFile(ten, dai, 0600, true));
  KetQua<platform::NoiDungFile> doc = platform::docFile(ten);
  ASSERT_FALSE(doc.loi) << doc.loi.text();
  EXPECT_TRUE(doc.giaTri.tonTai);
  EXPECT_EQ(doc.giaTri.bytes, dai);
  // A shorter write cuts the old content away.
  ASSERT_FALSE(platform::ghiFile(ten, "ngan", 0600, false));
  EXPECT_EQ(platform::docFile(ten).giaTri.bytes, "ngan");
  ASSERT_FALSE(platform::ghiFile(ten, "", 0600, false));
  doc = platform::docFile(ten);
  // An empty file must stay distinct from a missing one: tonTai is true although bytes is empty.
  EXPECT_TRUE(doc.giaTri.tonTai);
  EXPECT_EQ(doc.giaTri.bytes, "");
}

TEST_F(TepTin, AFileWrittenInPiecesHoldsThemInOrderAndAPiecesErrorEndsIt) {
  const std::string ten = p("phan.json");
  // Old content is put there first, so pieces appended to the file instead of replacing it would
  // show in the comparison.
  ASSERT_FALSE(platform::ghiFile(ten, std::string(5000, 'c'), 0600, false));
  // Builds a writer callback that hands the pieces to ghi in turn, stops at the first failure and
  // returns it, and otherwise ends with cuoi. The inner [=] copies the objects behind the
  // reference parameters, so the writer does not depend on the caller's temporaries.
  auto viet = [](const std::vector<std::string>& cacPhan, const Loi& cuoi) {
    return [=](const platform::GhiPhan& ghi) {
      for (const std::string& phan : cacPhan) {
        if (Loi loi = ghi(phan)) return loi;
      }
      return cuoi;
    };
  };
  ASSERT_FALSE(platform::ghiFileTheoPhan(ten, 0600, true,
                                         viet({"mot ", "", std::string(70000, 'x'), "\r\nba"}, {})));
  EXPECT_EQ(platform::docFile(ten).giaTri.bytes, "mot " + std::string(70000, 'x') + "\r\nba");
  // The writer's own error is the write's.
  EXPECT_EQ(platform::ghiFileTheoPhan(ten, 0600, true, viet({"a"}, Loi("het cho"))).text(),
            "het cho");
}

TEST_F(TepTin, MissingFileIsNoErrorButAFolderIsNoFile) {
  // The second name lacks its folder as well. Windows has a separate error code for that, and both
  // cases must count as a missing file.
  for (const std::string& ten : {p("khong-co.json"), noiDuongDan(p("khong-co"), "x.json")}) {
    KetQua<platform::NoiDungFile> doc = platform::docFile(ten);
    EXPECT_FALSE(doc.loi) << ten << ": " << doc.loi.text();
    EXPECT_FALSE(doc.giaTri.tonTai) << ten;
  }
  // Something that exists but cannot be read as a file must be reported, so
  // that a stored configuration is never taken for a missing one.
  ASSERT_FALSE(platform::taoThuMuc(p("la-thu-muc")));
  kiemTraLoi(platform::docFile(p("la-thu-muc")).loi, "doc ");
}

TEST_F(TepTin, WriteIntoAMissingFolderFailsWithThePath) {
  const std::string ten = noiDuongDan(p("khong-co"), "a.txt");
  Loi loi = platform::ghiFile(ten, "x", 0600, true);
  kiemTraLoi(loi, "mo " + ten + ": ");
}

TEST_F(TepTin, RenameReplacesTheTarget) {
  ASSERT_FALSE(platform::ghiFile(p("moi.tmp"), "moi", 0600, true));
  // The target is longer than its replacement, 19 bytes against 3, so any remainder of the old
  // content would show.
  ASSERT_FALSE(platform::ghiFile(p("cu.json"), "cu noi dung dai hon", 0600, true));
  ASSERT_FALSE(platform::doiTen(p("moi.tmp"), p("cu.json")));
  EXPECT_EQ(docHet(p("cu.json")), "moi");
  EXPECT_FALSE(tonTai(p("moi.tmp")));
  // To a name that does not exist yet.
  ASSERT_FALSE(platform::doiTen(p("cu.json"), p("tên mới.json")));
  EXPECT_EQ(docHet(p("tên mới.json")), "moi");

  kiemTraLoi(platform::doiTen(p("khong-co"), p("dich")), "doi ten ");
}

TEST_F(TepTin, FoldersAreMadeWithTheirParentsAndMayExist) {
  const std::string sau = noiDuongDan(noiDuongDan(p("một"), "hai"), "ba");
  // The first pass makes all three levels; the second asks for BaoVe on folders that already exist
  // as ThuongLe, which must succeed too.
  for (auto quyen : {platform::QuyenThuMuc::ThuongLe, platform::QuyenThuMuc::BaoVe}) {
    EXPECT_FALSE(platform::taoThuMuc(sau, quyen));
    EXPECT_FALSE(platform::taoThuMuc(sau, quyen)) << "an existing folder is fine";
  }
  KetQua<platform::ThongTinFile> tt = platform::thongTin(sau);
  ASSERT_FALSE(tt.loi) << tt.loi.text();
  EXPECT_TRUE(tt.giaTri.laThuMuc);
  // A trailing separator names the same folder.
  EXPECT_FALSE(platform::taoThuMuc(sau + platform::kyTuPhanCach()));

  // A plain file stands where a parent folder is needed, so the existing name must not be accepted
  // as a folder.
  ghiHet(p("tep"), "x");
  kiemTraLoi(platform::taoThuMuc(noiDuongDan(p("tep"), "ben-trong")), "tao thu muc ");
}

TEST_F(TepTin, InfoGivesSizeKindAndModificationTime) {
  ASSERT_FALSE(platform::ghiFile(p("a.bin"), std::string(3000, 'a'), 0600, false));
  // Taken after the write, in whole seconds; the margin of 5 below absorbs rounding and a slow
  // run.
  int64_t bayGio = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  KetQua<platform::ThongTinFile> tt = platform::thongTin(p("a.bin"));
  ASSERT_FALSE(tt.loi) << tt.loi.text();
  EXPECT_FALSE(tt.giaTri.laThuMuc);
  EXPECT_EQ(tt.giaTri.kichThuoc, 3000);
  EXPECT_NEAR(static_cast<double>(tt.giaTri.sua), static_cast<double>(bayGio), 5);

  kiemTraLoi(platform::thongTin(p("khong-co")).loi, "stat ");
}

// The identity follows the file, not its name: kept across a rename, another
// for a file that replaced it, and its size and write time are the file's.
TEST_F(TepTin, IdentityFollowsTheFileAcrossRenames) {
  // Unlike thongTin, which reports a missing file as an error, danhTinhFile succeeds and says so
  // in tonTai.
  KetQua<platform::DanhTinhFile> khong = platform::danhTinhFile(p("khong-co"));
  EXPECT_FALSE(khong.loi) << khong.loi.text();
  EXPECT_FALSE(khong.giaTri.tonTai);

  ASSERT_FALSE(platform::ghiFile(p("a.tmp"), std::string(3000, 'a'), 0600, false));
  const int64_t bayGio = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
  KetQua<platform::DanhTinhFile> tam = platform::danhTinhFile(p("a.tmp"));
  ASSERT_FALSE(tam.loi) << tam.loi.text();
  EXPECT_TRUE(tam.giaTri.tonTai);
  EXPECT_EQ(tam.giaTri.kichThuoc, 3000);
  // The margin is 5 seconds in nanoseconds. Doubles of this size, about 1.8e18, are 256 apart, so
  // the conversion loses nothing that matters here.
  EXPECT_NEAR(static_cast<double>(tam.giaTri.suaNano), static_cast<double>(bayGio), 5e9);

  ASSERT_FALSE(platform::doiTen(p("a.tmp"), p("a.json")));
  KetQua<platform::DanhTinhFile> a = platform::danhTinhFile(p("a.json"));
  ASSERT_FALSE(a.loi) << a.loi.text();
  EXPECT_EQ(a.giaTri.thietBi, tam.giaTri.thietBi);
  EXPECT_EQ(a.giaTri.soFile, tam.giaTri.soFile);
  EXPECT_EQ(a.giaTri.kichThuoc, tam.giaTri.kichThuoc);
  EXPECT_EQ(a.giaTri.suaNano, tam.giaTri.suaNano);

  // The same bytes written to another file and renamed over it.
  ASSERT_FALSE(platform::ghiFile(p("b.tmp"), std::string(3000, 'a'), 0600, false));
  ASSERT_FALSE(platform::doiTen(p("b.tmp"), p("a.json")));
  KetQua<platform::DanhTinhFile> b = platform::danhTinhFile(p("a.json"));
  ASSERT_FALSE(b.loi) << b.loi.text();
  EXPECT_EQ(b.giaTri.kichThuoc, 3000);
  // Both files existed side by side until the rename, so they could not share a number. Deleting
  // a.json before writing b.tmp would let the system reuse the old number and make this check
  // unreliable.
  EXPECT_NE(b.giaTri.soFile, a.giaTri.soFile);
  EXPECT_NE(b.giaTri, a.giaTri);
}

TEST_F(TepTin, ListingIsSortedByBytesAndMarksFolders) {
  const std::string thuMuc = p("ds");
  ASSERT_FALSE(platform::taoThuMuc(thuMuc));
  for (const char* ten : {"b.exe", "Á.msi", "A.msi", "a.txt", "Z rỗng.bin"}) {
    ghiHet(noiDuongDan(thuMuc, ten), "1");
  }
  ASSERT_FALSE(platform::taoThuMuc(noiDuongDan(thuMuc, "thu muc")));
  KetQua<std::vector<platform::MucThuMuc>> ds = platform::lietKeThuMuc(thuMuc);
  ASSERT_FALSE(ds.loi) << ds.loi.text();
  // Order by UTF-8 bytes: "A" is 0x41, "Z" 0x5A, "a" 0x61, "b" 0x62, "t" 0x74, and "Á" begins with
  // 0xC3, so it comes last instead of next to "A". The folder takes its place among the files.
  const struct {
    const char* ten;
    bool laThuMuc;
  } mong[] = {{"A.msi", false}, {"Z rỗng.bin", false}, {"a.txt", false},
              {"b.exe", false}, {"thu muc", true},     {"Á.msi", false}};
  // The exact count also shows that "." and ".." are left out, and stopping here on a mismatch
  // keeps the loop within the list.
  ASSERT_EQ(ds.giaTri.size(), std::size(mong));
  for (size_t i = 0; i < std::size(mong); ++i) {
    EXPECT_EQ(ds.giaTri[i].ten, mong[i].ten);
    EXPECT_EQ(ds.giaTri[i].laThuMuc, mong[i].laThuMuc) << mong[i].ten;
  }

  ASSERT_FALSE(platform::taoThuMuc(p("rong")));
  ds = platform::lietKeThuMuc(p("rong"));
  EXPECT_FALSE(ds.loi);
  EXPECT_TRUE(ds.giaTri.empty());

  kiemTraLoi(platform::lietKeThuMuc(p("khong-co")).loi, "mo thu muc ");
}

TEST_F(TepTin, AppendKeepsEarlierLinesAndAllowsReadingAndRenaming) {
  const std::string ten = p("nhat_ky.txt");
  {
    // This object's life ends with the block, so the second mo meets an existing file and must
    // continue it, not empty it.
    KetQua<platform::FileGhiNoi> f = platform::FileGhiNoi::mo(ten, 0640);
    ASSERT_FALSE(f.loi) << f.loi.text();
    EXPECT_TRUE(f.giaTri.dangMo());
    EXPECT_FALSE(f.giaTri.ghi("dong 1\n"));
  }
  KetQua<platform::FileGhiNoi> f = platform::FileGhiNoi::mo(ten, 0640);
  ASSERT_FALSE(f.loi) << f.loi.text();
  EXPECT_FALSE(f.giaTri.ghi("dong 2\n"));
  // The open log can be read (the administrator's viewer) and turned over.
  EXPECT_EQ(platform::docFile(ten).giaTri.bytes, "dong 1\ndong 2\n");
  EXPECT_FALSE(platform::doiTen(ten, ten + ".cu"));
  EXPECT_FALSE(f.giaTri.ghi("dong 3\n"));

  // A moved-from file is closed; the moved-to one keeps writing.
  platform::FileGhiNoi khac = std::move(f.giaTri);
  EXPECT_FALSE(f.giaTri.dangMo());
  // Here an error is the wanted result: the moved-from object must refuse the write, and the final
  // content confirms that no "x" got through.
  EXPECT_TRUE(f.giaTri.ghi("x"));
  EXPECT_FALSE(khac.ghi("dong 4\n"));
  khac.dong();
  EXPECT_FALSE(khac.dangMo());
  EXPECT_EQ(docHet(ten + ".cu"), "dong 1\ndong 2\ndong 3\ndong 4\n");

  kiemTraLoi(platform::FileGhiNoi::mo(noiDuongDan(p("khong-co"), "a.txt"), 0640).loi, "mo ");
}

}  // namespace
