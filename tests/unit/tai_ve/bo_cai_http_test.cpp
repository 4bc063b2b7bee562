/*
 * Checks the download folder from its parts up to whole requests: splitting a path, parsing a
 * Range header and choosing a content type are tested as plain functions, then phucVuThuMuc is run
 * against a real temporary folder. No server is started; a request is built in memory, and the
 * answer names the file to send with its offset and length. The fixture's files are small and of
 * known size, so lengths and listings can be compared exactly.
 */
#include "tai_ve/bo_cai_http.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/paths.h"
#include "support/thu_muc_tam.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace web {
namespace {

// Windows rules are expected on both platforms: backslashes, colons, device names, and a trailing
// dot or blank are refused even where the file system would allow them. "COM" and "console.exe"
// pass because they only resemble device names.
TEST(TachDuongDanAnToan, BangTruongHop) {
  struct Ca {
    const char* duongDan;
    bool tot;
  } bang[] = {
      {"", true},
      {"a.exe", true},
      {"sub/", true},
      {"sub/a b.msi", true},
      {"Ph\xe1\xba\xA7n m\xe1\xbb\x81m.exe", true},
      {"..", false},
      {"../rededo.json", false},
      {"sub/../../rededo.json", false},
      {".", false},
      {"/etc/passwd", false},
      {"a//b", false},
      {"..\\rededo.json", false},
      {"sub\\..\\..\\x", false},
      {"C:/Windows/win.ini", false},
      {"c:", false},
      {"a.exe:stream", false},
      {"a.exe::$DATA", false},
      {"CON", false},
      {"con.txt", false},
      {"sub/nul", false},
      {"NUL .txt", false},
      {"COM1", false},
      {"lpt9.exe", false},
      {"COM", true},
      {"console.exe", true},
      {"a.exe.", false},
      {"a.exe ", false},
      {"a\x01", false},
      {"a?b", false},
      {"a*", false},
      {"a|b", false},
      {"a<b>", false},
      {"\"a\"", false},
  };
  for (const Ca& ca : bang) {
    std::vector<std::string> doan;
    EXPECT_EQ(tachDuongDanAnToan(ca.duongDan, doan), ca.tot) << ca.duongDan;
  }
  std::vector<std::string> doan;
  // The explicit length keeps the NUL inside the string; built from a plain literal it would end
  // after "a" and be accepted.
  EXPECT_FALSE(tachDuongDanAnToan(std::string("a\0b", 3), doan));
  ASSERT_TRUE(tachDuongDanAnToan("sub/x/a.exe", doan));
  EXPECT_EQ(doan, (std::vector<std::string>{"sub", "x", "a.exe"}));
}

// Both ends of a range are inclusive, so "bytes=2-5" is 4 bytes from offset 2, and an end past the
// file is cut to its size. A suffix counts from the end: "-3" of 10 bytes starts at 7. A
// well-formed range that selects nothing is KhongThoa, while a malformed, reversed or multiple one
// is CaFile, as if no range had been asked for.
TEST(PhanTichRange, BangTruongHop) {
  using K = KetQuaRange;
  struct Ca {
    const char* tieuDe;
    int64_t kichThuoc;
    K::Loai loai;
    int64_t batDau, doDai;
  } bang[] = {
      {"bytes=0-0", 10, K::MotDoan, 0, 1},
      {"bytes=2-5", 10, K::MotDoan, 2, 4},
      {"bytes=2-", 10, K::MotDoan, 2, 8},
      {"bytes=2-100", 10, K::MotDoan, 2, 8},
      {"bytes=-3", 10, K::MotDoan, 7, 3},
      {"bytes=-30", 10, K::MotDoan, 0, 10},
      {"Bytes=9-9", 10, K::MotDoan, 9, 1},
      {"bytes=10-", 10, K::KhongThoa, 0, 0},
      {"bytes=10-20", 10, K::KhongThoa, 0, 0},
      {"bytes=-0", 10, K::KhongThoa, 0, 0},
      {"bytes=0-", 0, K::KhongThoa, 0, 0},
      {"bytes=5-2", 10, K::CaFile, 0, 0},
      {"bytes=0-1,4-5", 10, K::CaFile, 0, 0},
      {"bytes=a-b", 10, K::CaFile, 0, 0},
      {"bytes=-", 10, K::CaFile, 0, 0},
      {"items=0-1", 10, K::CaFile, 0, 0},
      {"bytes=99999999999999999999-", 10, K::CaFile, 0, 0},
      // Up to 18 digits are read; more are ignored as malformed, whatever
      // their value.
      {"bytes=0-999999999999999999", 10, K::MotDoan, 0, 10},
      {"bytes=-999999999999999999", 10, K::MotDoan, 0, 10},
      {"bytes=0-1000000000000000000", 10, K::CaFile, 0, 0},
      {"bytes=9223372036854775807-", 10, K::CaFile, 0, 0},
      {"bytes=0-+5", 10, K::CaFile, 0, 0},
  };
  for (const Ca& ca : bang) {
    KetQuaRange kq = phanTichRange(ca.tieuDe, ca.kichThuoc);
    EXPECT_EQ(kq.loai, ca.loai) << ca.tieuDe;
    // Offset and length mean something for a single range only; the zeros in the other rows are
    // fillers and are not compared.
    if (ca.loai == K::MotDoan) {
      EXPECT_EQ(kq.batDau, ca.batDau) << ca.tieuDe;
      EXPECT_EQ(kq.doDai, ca.doDai) << ca.tieuDe;
    }
  }
}

TEST(LoaiNoiDung, TheoDuoiRoiTheoNoiDung) {
  EXPECT_EQ(loaiTheoDuoi("index.HTML"), "text/html; charset=utf-8");
  EXPECT_EQ(loaiTheoDuoi("wireguard.exe"), "application/octet-stream");
  EXPECT_EQ(loaiTheoDuoi("a.png"), "image/png");
  // An empty answer means that the extension decides nothing.
  EXPECT_EQ(loaiTheoDuoi("khong_duoi"), "");
  EXPECT_EQ(loaiTheoDuoi("a.lạ"), "");
  EXPECT_EQ(loaiTheoNoiDung("Xin ch\xc3\xa0o\r\n"), "text/plain; charset=utf-8");
  // The text ends after the first byte of a two-byte character, and must still count as text.
  EXPECT_EQ(loaiTheoNoiDung("ch\xc3"), "text/plain; charset=utf-8") << "cut at the end";
  // The length is given because the sample holds a NUL, which would otherwise end it after three
  // bytes.
  EXPECT_EQ(loaiTheoNoiDung(std::string("MZ\x90\0\x03", 5)), "application/octet-stream");
  EXPECT_EQ(loaiTheoNoiDung("\xff\xfe\xfd"), "application/octet-stream");
  EXPECT_EQ(loaiTheoNoiDung("%PDF-1.7"), "application/pdf");
  EXPECT_EQ(loaiTheoNoiDung(""), "text/plain; charset=utf-8");
}

// Builds a small tree to serve and offers helpers to send a GET to it and read a header of the
// answer.
class PhucVuThuMucTest : public kiem_thu::ThuMucDuLieuTam {
 protected:
  void SetUp() override {
    ThuMucDuLieuTam::SetUp();
    thuMuc = file("bo-cai");
    std::filesystem::create_directories(std::filesystem::u8path(thuMuc + "/sub/trong"));
    kiem_thu::ghiHet(thuMuc + "/b.exe", "0123456789");
    kiem_thu::ghiHet(thuMuc + "/A.msi", "msi");
    kiem_thu::ghiHet(thuMuc + "/Ph\xe1\xba\xa7n m\xe1\xbb\x81m.exe", "vn");
    kiem_thu::ghiHet(thuMuc + "/x&'y #.txt", "x");
    kiem_thu::ghiHet(thuMuc + "/sub/index.html", "<p>chi muc</p>");
    kiem_thu::ghiHet(thuMuc + "/sub/trong/du_lieu", "van ban");
    // Lies beside the served folder, not in it, so a path that climbed out would find a real file
    // and the 404 checks would fail.
    kiem_thu::ghiHet(file("rededo.json"), "{}");
  }
  // The path is given as already decoded bytes, with a blank as a blank and not as %20.
  TraLoi goi(const std::string& duongDan, CapGiaTri tieuDe = {}) {
    YeuCau yc;
    yc.phuongThuc = "GET";
    yc.duongDan = duongDan;
    yc.tieuDe = std::move(tieuDe);
    TraLoi w;
    phucVuThuMuc(mt, thuMuc, "/bocai/", yc, w);
    return w;
  }
  static std::string tieuDe(const TraLoi& w, const std::string& ten) {
    // Names are compared with case, and the first match wins. A missing header gives "", the same
    // as an empty one.
    for (const auto& [k, v] : w.tieuDe) {
      if (k == ten) return v;
    }
    return "";
  }
  std::string thuMuc;
};

TEST_F(PhucVuThuMucTest, FileVaLietKe) {
  TraLoi w = goi("/bocai/b.exe");
  EXPECT_EQ(w.trangThai, 200);
  EXPECT_EQ(w.fileGui, platform::noiDuongDan(thuMuc, "b.exe"));
  EXPECT_EQ(w.doDai, 10);
  EXPECT_EQ(tieuDe(w, "Content-Type"), "application/octet-stream");
  EXPECT_FALSE(tieuDe(w, "Last-Modified").empty());

  w = goi("/bocai/Ph\xe1\xba\xa7n m\xe1\xbb\x81m.exe");
  EXPECT_EQ(w.trangThai, 200) << "a Vietnamese file name";
  // The size counts bytes of the content "vn", so it shows that the right file was found under its
  // UTF-8 name.
  EXPECT_EQ(w.doDai, 2);

  w = goi("/bocai/sub/trong/du_lieu");
  EXPECT_EQ(tieuDe(w, "Content-Type"), "text/plain; charset=utf-8");

  w = goi("/bocai/");
  EXPECT_EQ(w.trangThai, 200);
  // Entries are expected in byte order, so capitals come before small letters: "A.msi", "Ph...",
  // "b.exe". Links are percent-encoded and then HTML-escaped, which is why "&" becomes "&amp;" and
  // the quote "%27" in the address, while the visible name has "&apos;".
  EXPECT_EQ(w.than,
            "<!doctype html>\n<meta charset=\"utf-8\">\n<pre>\n"
            "<a href=\"./A.msi\">A.msi</a>\n"
            "<a href=\"./Ph%E1%BA%A7n%20m%E1%BB%81m.exe\">Ph\xe1\xba\xa7n m\xe1\xbb\x81m.exe</a>\n"
            "<a href=\"./b.exe\">b.exe</a>\n"
            "<a href=\"./sub/\">sub/</a>\n"
            "<a href=\"./x&amp;%27y%20%23.txt\">x&amp;&apos;y #.txt</a>\n"
            "</pre>\n");

  // A folder that has an index.html answers with that file instead of a listing.
  w = goi("/bocai/sub/");
  EXPECT_EQ(w.fileGui, platform::noiDuongDan(platform::noiDuongDan(thuMuc, "sub"), "index.html"));
  EXPECT_EQ(tieuDe(w, "Content-Type"), "text/html; charset=utf-8");
}

// Each thing has one address: folders end in a slash, files do not, and index.html is reached
// through its folder.
TEST_F(PhucVuThuMucTest, ChuyenHuongGachCuoi) {
  const std::pair<const char*, const char*> bang[] = {
      {"/bocai/sub", "/bocai/sub/"},     {"/bocai/sub/trong", "/bocai/sub/trong/"},
      {"/bocai/b.exe/", "/bocai/b.exe"}, {"/bocai/sub/index.html", "/bocai/sub/"},
      {"/bocai/index.html", "/bocai/"},
  };
  for (const auto& [vao, ra] : bang) {
    TraLoi w = goi(vao);
    // Integer division accepts any 3xx status, so the test does not fix which redirect is used.
    EXPECT_EQ(w.trangThai / 100, 3) << vao;
    EXPECT_EQ(tieuDe(w, "Location"), ra) << vao;
  }
}

TEST_F(PhucVuThuMucTest, KhongRaNgoaiThuMuc) {
  for (const char* duongDan :
       {"/bocai/../rededo.json", "/bocai/..\\rededo.json", "/bocai/sub/..\\..\\rededo.json",
        "/bocai//etc/passwd", "/bocai/khong_co.exe", "/bocai/b.exe/x", "/bocai/b.exe:x",
        "/bocai/CON", "/bocai/c:\\windows\\win.ini"}) {
    TraLoi w = goi(duongDan);
    EXPECT_EQ(w.trangThai, 404) << duongDan;
    // Forbidden and merely missing paths must give the same body, so the answer does not tell them
    // apart.
    EXPECT_EQ(w.than, "404 page not found\n") << duongDan;
    EXPECT_TRUE(w.fileGui.empty()) << duongDan;
  }
  // 17 counts the 12 characters of "/bocai/b.exe", the NUL and ".txt". Cut at the NUL, the path
  // would name an existing file and answer 200.
  TraLoi w = goi(std::string("/bocai/b.exe\0.txt", 17));
  EXPECT_EQ(w.trangThai, 404);
}

TEST_F(PhucVuThuMucTest, DieuKienVaRange) {
  TraLoi w = goi("/bocai/b.exe");
  // The server's own date is sent back below, which avoids working out the file's time in the
  // test.
  std::string sua = tieuDe(w, "Last-Modified");

  // A date equal to the file's counts as not modified.
  w = goi("/bocai/b.exe", {{"If-Modified-Since", sua}});
  EXPECT_EQ(w.trangThai, 304);
  EXPECT_TRUE(w.fileGui.empty());
  w = goi("/bocai/b.exe", {{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}});
  EXPECT_EQ(w.trangThai, 200);

  w = goi("/bocai/b.exe", {{"Range", "bytes=2-4"}});
  EXPECT_EQ(w.trangThai, 206);
  EXPECT_EQ(w.batDau, 2);
  // Bytes 2, 3 and 4 make a length of 3; the 10 after the slash in Content-Range is the size of
  // the whole file.
  EXPECT_EQ(w.doDai, 3);
  EXPECT_EQ(tieuDe(w, "Content-Range"), "bytes 2-4/10");

  // The last byte is at offset 9, so a range from 10 selects nothing; the answer still tells the
  // full size.
  w = goi("/bocai/b.exe", {{"Range", "bytes=10-"}});
  EXPECT_EQ(w.trangThai, 416);
  EXPECT_EQ(tieuDe(w, "Content-Range"), "bytes */10");
  EXPECT_TRUE(w.fileGui.empty());

  w = goi("/bocai/b.exe", {{"Range", "bytes=2-4"}, {"If-Range", "Thu, 01 Jan 1970 00:00:00 GMT"}});
  EXPECT_EQ(w.trangThai, 200) << "an old If-Range sends the whole file";
  w = goi("/bocai/b.exe", {{"Range", "bytes=2-4"}, {"If-Range", sua}});
  EXPECT_EQ(w.trangThai, 206);
}

#ifndef _WIN32
// A FIFO would hang the download that opens it: it is neither listed nor
// served, not even as a folder's index.
TEST_F(PhucVuThuMucTest, OnlyRegularFilesAreListedAndServed) {
  for (const char* ten : {"/ong.exe", "/sub/ong", "/trong-rong/index.html"}) {
    // Only the parent is created, so "trong-rong" holds nothing but the FIFO named index.html.
    std::filesystem::create_directories(
        std::filesystem::u8path(thuMuc + std::string(ten)).parent_path());
    ASSERT_EQ(::mkfifo((thuMuc + ten).c_str(), 0600), 0) << ten;
  }
  EXPECT_EQ(goi("/bocai/ong.exe").trangThai, 404);
  EXPECT_EQ(goi("/bocai/sub/ong").trangThai, 404);
  TraLoi w = goi("/bocai/trong-rong/");
  EXPECT_TRUE(w.fileGui.empty());
  // The folder still answers, with an empty listing: the FIFO is neither taken as the index nor
  // named.
  EXPECT_EQ(w.than, "<!doctype html>\n<meta charset=\"utf-8\">\n<pre>\n</pre>\n");
  w = goi("/bocai/");
  EXPECT_EQ(w.than.find("ong.exe"), std::string::npos) << w.than;
  // An ordinary file must still be listed, or an empty page would pass the check above.
  EXPECT_NE(w.than.find("b.exe"), std::string::npos);

  // Opened directly, as the server opens a file it sends, it is refused at once.
  EXPECT_TRUE(platform::moFileDoc(thuMuc + "/ong.exe").loi);
}

TEST_F(PhucVuThuMucTest, FileKhongDocDuocLa403) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  // The file exists but cannot be opened, which must give 403 and not the 404 of a missing one.
  // Teardown can still delete it, since that needs rights on the folder, not on the file.
  std::filesystem::permissions(std::filesystem::u8path(thuMuc + "/A.msi"),
                               std::filesystem::perms::none);
  EXPECT_EQ(goi("/bocai/A.msi").trangThai, 403);
}
#endif

}  // namespace
}  // namespace web
