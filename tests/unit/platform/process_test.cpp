#include "platform/process.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/chuong_trinh_phu.h"
#include "support/thu_muc_tam.h"

namespace {

using platform::CachChay;
using platform::chayChuongTrinh;
using platform::dongLenhWindows;

struct CaTrichDan {
  std::vector<std::string> thamSo;
  std::string dongLenh;
};

TEST(DongLenhWindows, QuotesOnlyWhatTheSplittersWouldChange) {
  const CaTrichDan ca[] = {
      {{"prog"}, "prog"},
      {{"C:\\Program Files\\WireGuard\\wg.exe", "show"},
       "\"C:\\Program Files\\WireGuard\\wg.exe\" show"},
      {{"p", "x", "y"}, "p x y"},
      {{"p", ""}, "p \"\""},
      {{"p", "a b"}, "p \"a b\""},
      {{"p", "\t"}, "p \"\t\""},
      {{"p", "a\"b"}, "p \"a\\\"b\""},
      // Backslashes are plain unless they come before a quote.
      {{"p", "C:\\a\\b\\"}, "p C:\\a\\b\\"},
      {{"p", "a\\\\\"b"}, "p \"a\\\\\\\\\\\"b\""},
      // Before the closing quote they are doubled.
      {{"p", "C:\\Program Files\\"}, "p \"C:\\Program Files\\\\\""},
      {{"p", "Tiếng Việt"}, "p \"Tiếng Việt\""},
  };
  for (const CaTrichDan& c : ca) {
    EXPECT_EQ(dongLenhWindows(c.thamSo), c.dongLenh) << c.dongLenh;
  }
}

// Each argument passes through whole, whatever it holds: checked against the
// child's own reading of its command line (the C runtime on Windows).
TEST(ChayChuongTrinh, ArgumentsArriveUnchanged) {
  const std::pair<std::string, std::string> ca[] = {
      {"", "<>"},
      {"plain", "<plain>"},
      {"two words", "<two words>"},
      {"tab\there", "<tab\\x09here>"},
      {"line\nbreak", "<line\\x0Abreak>"},
      {"quote\"inside", "<quote\"inside>"},
      {"\"", "<\">"},
      {"\"\"", "<\"\">"},
      {"ends\\", "<ends\\\\>"},
      {"C:\\Program Files\\WireGuard\\", "<C:\\\\Program Files\\\\WireGuard\\\\>"},
      {"two\\\\\"quote", "<two\\\\\\\\\"quote>"},
      {"\\\\server\\share", "<\\\\\\\\server\\\\share>"},
      {"%PATH% & a|b > c", "<%PATH% & a|b > c>"},
      {"Việt", "<Vi\\xE1\\xBB\\x87t>"},
  };
  // On Windows read back by both splitters: the C runtime and shell32.
  for (const char* cachDoc : {"--", "--argvw"}) {
    std::vector<std::string> thamSo = {cachDoc};
    if (thamSo[0] != "--") thamSo.insert(thamSo.end(), {"1", "--"});
    std::string mongDoi;
    for (const auto& c : ca) {
      thamSo.push_back(c.first);
      mongDoi += c.second + "\n";
    }
    KetQua<std::string> kq = chayChuongTrinh(kiem_thu::chuongTrinhPhu("in_tham_so"), thamSo);
    EXPECT_FALSE(kq.loi) << kq.loi.text();
    EXPECT_EQ(kq.giaTri, mongDoi) << cachDoc;
  }
}

TEST(ChayChuongTrinh, CombinedOutputKeepsOrderAndReportsExitStatus) {
  CachChay gop;
  gop.gopLoi = true;
  gop.an = true;
  KetQua<std::string> kq =
      chayChuongTrinh(kiem_thu::chuongTrinhPhu("in_tham_so"),
                      {"--ra", "mot", "--loi", "hai", "--ra", "ba", "--thoat", "3", "--"}, gop);
  EXPECT_EQ(kq.giaTri, "mot\nhai\nba\n");
  ASSERT_TRUE(kq.loi);
  EXPECT_EQ(kq.loi.text(), "exit status 3");
  EXPECT_EQ(kq.loi.ma(), 3);
}

TEST(ChayChuongTrinh, StandardOutputAloneLeavesErrorOut) {
  KetQua<std::string> kq = chayChuongTrinh(kiem_thu::chuongTrinhPhu("in_tham_so"),
                                           {"--loi", "khong thay", "--ra", "thay", "--"});
  EXPECT_FALSE(kq.loi) << kq.loi.text();
  EXPECT_EQ(kq.giaTri, "thay\n");
}

TEST(ChayChuongTrinh, MissingProgramIsAStartErrorWithoutOutput) {
  const std::string ca[] = {
      "zekvpn-khong-co-chuong-trinh-nay",
      platform::noiDuongDan(kiem_thu::thuMucChuongTrinhPhu(), "khong-co.exe"),
  };
  for (const std::string& ten : ca) {
    KetQua<std::string> kq = chayChuongTrinh(ten, {"a"});
    ASSERT_TRUE(kq.loi) << ten;
    EXPECT_EQ(kq.loi.text().rfind("khong chay duoc " + ten + ": ", 0), 0u) << kq.loi.text();
    EXPECT_NE(kq.loi.ma(), 0);
    EXPECT_EQ(kq.giaTri, "");
  }
}

// A tool that leaves a process behind holding its output (schtasks starting
// the desktop under Wine) must not keep us waiting for that process: its own
// output and exit status come back shortly after it ends.
TEST(ChayChuongTrinh, ProcessLeftBehindByTheChildDoesNotHoldUsUp) {
  struct Ca {
    bool gopLoi;
    int ma;
    size_t them;  // beyond any pipe's buffer: read after the child's end
  };
  const Ca ca[] = {{true, 0, 0}, {false, 7, 300000}};
  for (const Ca& c : ca) {
    CachChay cach;
    cach.gopLoi = c.gopLoi;
    // Shorter than the default two seconds: enough to drain what the child
    // left in the pipe, and the test need not sit through the default.
    cach.giaHanDoc = std::chrono::milliseconds(300);
    auto dau = std::chrono::steady_clock::now();
    KetQua<std::string> kq =
        chayChuongTrinh(kiem_thu::chuongTrinhPhu("de_lai_con"),
                        {"xong", std::to_string(c.ma), std::to_string(c.them)}, cach);
    auto giay =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - dau);
    // The process left behind writes its first byte after 12 s.
    EXPECT_LT(giay.count(), 10) << c.gopLoi;
    std::string mongDoi = "xong\n" + std::string(c.them, 'x');
    EXPECT_EQ(kq.giaTri.size(), mongDoi.size()) << c.gopLoi;
    EXPECT_TRUE(kq.giaTri == mongDoi) << c.gopLoi;
    EXPECT_EQ(kq.loi.ma(), c.ma);
    EXPECT_EQ(kq.loi.text(), c.ma == 0 ? "" : "exit status " + std::to_string(c.ma));
  }
}

// Whether the process with this id still runs (a zombie has ended).
bool conChay(long pid) {
#ifdef _WIN32
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return false;
  bool chay = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return chay;
#else
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string dong;
  if (!std::getline(f, dong)) return false;
  // The state follows the command name, which is in parentheses.
  size_t p = dong.rfind(')');
  return p == std::string::npos || p + 2 >= dong.size() || dong[p + 2] != 'Z';
#endif
}

bool ketThucTrong(long pid, std::chrono::seconds han) {
  auto het = std::chrono::steady_clock::now() + han;
  while (conChay(pid)) {
    if (std::chrono::steady_clock::now() >= het) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A temporary folder of the test's own.
class ThuMucRieng : public ::testing::Test {
 protected:
  void SetUp() override {
    thuMuc_ = std::filesystem::temp_directory_path() /
              ("zekvpn-process-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(thuMuc_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(thuMuc_, ec);
  }
  std::string file(const std::string& ten) const { return (thuMuc_ / ten).u8string(); }

 private:
  std::filesystem::path thuMuc_;
};

using GioiHanChay = ThuMucRieng;

const std::string kCongCuTreo = "cong_cu_treo" + std::string(kiem_thu::kDuoiExe);

// A hung tool must not pin the caller: at the limit it is ended together
// with the process it started (which also holds the pipe), and the call
// fails naming the tool and the limit, with what the tool wrote before.
TEST_F(GioiHanChay, HungToolAndWhatItStartedAreEndedAtTheLimit) {
  const std::string filePid = file("chau.pid");
  CachChay cach;
  // Long enough for both starts under Wine, far below the tool's two minutes.
  cach.thoiHan = std::chrono::seconds(4);
  auto dau = std::chrono::steady_clock::now();
  KetQua<std::string> kq =
      chayChuongTrinh(kiem_thu::chuongTrinhPhu("cong_cu_treo"), {"treo", filePid}, cach);
  auto giay =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - dau);
  EXPECT_EQ(kq.loi.text(), kCongCuTreo + " het thoi gian sau 4 giay");
  EXPECT_EQ(kq.giaTri, "bat dau\n");
  EXPECT_LT(giay.count(), 30);

  std::ifstream f(std::filesystem::u8path(filePid));
  long pid = 0;
  ASSERT_TRUE(f >> pid) << "the process the tool starts never ran";
  EXPECT_TRUE(ketThucTrong(pid, std::chrono::seconds(10))) << "still running: " << pid;
}

// Output beyond the limit ends the tool (one that would write for ever
// too), keeps the first bytes up to the limit and fails; output exactly at
// the limit is a success.
TEST(ChayChuongTrinh, OutputBeyondItsLimitEndsTheTool) {
  constexpr size_t kMiB = size_t{1} << 20;
  struct Ca {
    long long viet;  // < 0: without end
    size_t gioiHan;
    std::string loi;
  };
  const Ca ca[] = {
      {kMiB, kMiB, ""},
      {kMiB + 1, kMiB, kCongCuTreo + " ghi ra hon 1 MiB"},
      {-1, 3 * kMiB, kCongCuTreo + " ghi ra hon 3 MiB"},
      {-1, 1000, kCongCuTreo + " ghi ra hon 1000 byte"},
  };
  for (const Ca& c : ca) {
    SCOPED_TRACE(c.viet);
    CachChay cach;
    cach.gioiHanDauRa = c.gioiHan;
    // Without the output limit, the time limit would end the endless ones.
    cach.thoiHan = std::chrono::seconds(30);
    auto dau = std::chrono::steady_clock::now();
    KetQua<std::string> kq = chayChuongTrinh(kiem_thu::chuongTrinhPhu("cong_cu_treo"),
                                             {"xa", std::to_string(c.viet)}, cach);
    auto giay =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - dau);
    EXPECT_EQ(kq.loi.text(), c.loi);
    EXPECT_EQ(kq.giaTri.size(), c.gioiHan);
    EXPECT_EQ(kq.giaTri.find_first_not_of('x'), std::string::npos);
    EXPECT_LT(giay.count(), 25);
  }
}

// Restores PATH after a test changed it.
class DuongDanTim : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* v = std::getenv("PATH");
    cu_ = v ? v : "";
  }
  void TearDown() override { kiem_thu::datBienMoiTruong("PATH", cu_.c_str()); }
  std::string cu_;
};

TEST_F(DuongDanTim, NameWithoutFolderIsFoundOnThePath) {
#ifdef _WIN32
  const char phanCach = ';';
#else
  const char phanCach = ':';
#endif
  std::string moi = kiem_thu::thuMucChuongTrinhPhu() + phanCach + cu_;
  kiem_thu::datBienMoiTruong("PATH", moi.c_str());
  KetQua<std::string> kq = chayChuongTrinh("in_tham_so", {"--", "x"});
  EXPECT_FALSE(kq.loi) << kq.loi.text();
  EXPECT_EQ(kq.giaTri, "<x>\n");
}

// A pipe another part of the process left inheritable (a library's socket,
// say) must not reach the child: while the child sleeps, our own read end
// still sees the end of the pipe as soon as we close our write end.
#ifdef _WIN32
struct OngNgoai {
  HANDLE doc = nullptr, ghi = nullptr;
  OngNgoai() {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    CreatePipe(&doc, &ghi, &sa, 0);
  }
  void dongGhi() { CloseHandle(ghi); }
  void choHet() {
    char c;
    DWORD n;
    while (ReadFile(doc, &c, 1, &n, nullptr) && n > 0) {
    }
    CloseHandle(doc);
  }
};
#else
struct OngNgoai {
  int fd[2] = {-1, -1};
  OngNgoai() { EXPECT_EQ(::pipe(fd), 0); }  // without close-on-exec
  void dongGhi() { ::close(fd[1]); }
  void choHet() {
    char c;
    while (::read(fd[0], &c, 1) > 0) {
    }
    ::close(fd[0]);
  }
};
#endif

TEST(ChayChuongTrinh, ChildInheritsNoOtherHandle) {
  OngNgoai ong;
  std::thread con([&] {
    chayChuongTrinh(kiem_thu::chuongTrinhPhu("in_tham_so"), {"--ngu", "5000", "--"});
  });
  // Time for the child to start; with a slower start the test proves nothing
  // but cannot fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  auto dau = std::chrono::steady_clock::now();
  ong.dongGhi();
  ong.choHet();
  // Held by the child, the pipe would end only with it, 4 s later.
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - dau);
  EXPECT_LT(ms.count(), 2500);
  con.join();
}

}  // namespace
