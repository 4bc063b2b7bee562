/*
 * Checks the Windows side of path joining, the ProgramData lookup, the program's own path, system
 * error text and UTF-16 conversion. Narrow strings are expected in UTF-8, including those that
 * come from wide system calls. The ProgramData test changes the environment of the whole test
 * process and puts it back at its end.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/he_thong_win32.h"
#include "platform/paths.h"

namespace {

TEST(DuongDanWindows, JoinsWithBackslashNeverDoubled) {
  const struct {
    const char *a, *b, *ra;
  } ca[] = {
      {"C:\\ProgramData", "RED-EDO", "C:\\ProgramData\\RED-EDO"},
      {"C:\\", "RED-EDO", "C:\\RED-EDO"},
      {"D:\\Dữ liệu/", "RED-EDO", "D:\\Dữ liệu/RED-EDO"},
      {"", "RED-EDO", "RED-EDO"},
  };
  // A forward slash at the end already counts as a separator, and an empty first part adds none,
  // so the result stays relative.
  for (const auto& c : ca) EXPECT_EQ(platform::noiDuongDan(c.a, c.b), c.ra);
}

TEST(DuongDanWindows, ProgramDataComesFromTheEnvironmentInUtf8) {
  wchar_t cu[1024];
  DWORD n = GetEnvironmentVariableW(L"ProgramData", cu, 1024);
  SetEnvironmentVariableW(L"ProgramData", L"D:\\D\u1eef li\u1ec7u chung");
  EXPECT_EQ(platform::thuMucProgramData(), "D:\\Dữ liệu chung");
  SetEnvironmentVariableW(L"ProgramData", L"");
  EXPECT_EQ(platform::thuMucProgramData(), "C:\\ProgramData");
  SetEnvironmentVariableW(L"ProgramData", nullptr);
  EXPECT_EQ(platform::thuMucProgramData(), "C:\\ProgramData");
  // cu holds the old value only for n from 1 to 1023. Zero means unset or empty, and a larger n is
  // the size needed, with cu not usable; nullptr then deletes the variable.
  SetEnvironmentVariableW(L"ProgramData", n > 0 && n < 1024 ? cu : nullptr);
}

TEST(DuongDanWindows, ProgramPathIsTheFullPathOfThisExecutable) {
  KetQua<std::string> p = platform::duongDanChuongTrinh();
  ASSERT_FALSE(p.loi) << p.loi.text();
  // Must stop the test here: with fewer than 4 characters, size() - 4 below would wrap around and
  // substr would throw.
  ASSERT_GT(p.giaTri.size(), 3u);
  EXPECT_EQ(p.giaTri.substr(1, 2), ":\\") << p.giaTri;
  EXPECT_EQ(p.giaTri.substr(p.giaTri.size() - 4), ".exe") << p.giaTri;
}

TEST(LoiWindows, SystemTextIsTrimmedAndKeepsTheCode) {
  Loi loi = platform::win32::loiHeThong("mo", "C:\\x", ERROR_ACCESS_DENIED);
  EXPECT_EQ(loi.ma(), 5);
  EXPECT_EQ(loi.text().rfind("mo C:\\x: ", 0), 0u) << loi.text();
  // Longer than the prefix means some system text follows, without tying the test to the language
  // of Windows.
  EXPECT_GT(loi.text().size(), std::string("mo C:\\x: ").size());
  char cuoi = loi.text().back();
  EXPECT_TRUE(cuoi != '.' && cuoi != '\n' && cuoi != '\r' && cuoi != ' ') << loi.text();
  // A code the system has no text for still gives a readable error.
  EXPECT_EQ(platform::win32::moTaLoi(0x2000FFFF), "loi he thong " + std::to_string(0x2000FFFF));
}

TEST(Utf16, RoundTripsEveryPlaneAndReplacesInvalidBytes) {
  const std::string ca[] = {"", "abc", "Tiếng Việt có dấu", "\xF0\x9F\x98\x80 smile"};
  for (const std::string& s : ca) EXPECT_EQ(platform::win32::hep(platform::win32::rong(s)), s);
  // Byte 0xFF cannot occur in UTF-8 and becomes one U+FFFD, so only valid text survives the round
  // trip.
  EXPECT_EQ(platform::win32::rong("a\377b"), L"a\uFFFDb");
}

}  // namespace
