// Text written to a real console arrives as the characters meant, whatever
// the console's code page; read back from the console's own screen buffer.
// (Runs on Windows; Wine without a display has no readable screen.)
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/console.h"

namespace {

// Standard output pointed at a console screen buffer for one test.
class ConsoleTam : public ::testing::Test {
 protected:
  void SetUp() override {
    // A console of the test's own: the one it was started with may have no
    // screen buffer (Wine gives a pipe's child such a one).
    FreeConsole();
    if (AllocConsole()) man_ = moManHinh();
    ASSERT_NE(man_, INVALID_HANDLE_VALUE) << GetLastError();
    cuRa_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, man_);
  }
  void TearDown() override {
    if (man_ == INVALID_HANDLE_VALUE) return;
    SetStdHandle(STD_OUTPUT_HANDLE, cuRa_);
    CloseHandle(man_);
  }

  static HANDLE moManHinh() {
    return CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
  }

  // What the buffer shows from o on.
  std::wstring docTu(COORD o, DWORD n) {
    std::wstring ra(n, L'\0');
    DWORD doc = 0;
    EXPECT_TRUE(ReadConsoleOutputCharacterW(man_, ra.data(), n, o, &doc));
    ra.resize(doc);
    return ra;
  }
  HANDLE man_ = INVALID_HANDLE_VALUE;
  HANDLE cuRa_ = nullptr;
};

TEST_F(ConsoleTam, VietnameseTextShowsAsItsCharacters) {
  // The console keeps a code page of its own; UTF-8 bytes written as they
  // are would show one character per byte under it.
  UINT cuTrang = GetConsoleOutputCP();
  SetConsoleOutputCP(1252);
  CONSOLE_SCREEN_BUFFER_INFO tt{};
  if (!GetConsoleScreenBufferInfo(man_, &tt)) {
    // Wine without a display gives consoles whose buffer cannot be read.
    GTEST_SKIP() << "the console's screen cannot be read here: " << GetLastError();
  }
  const COORD o = tt.dwCursorPosition;
  platform::inRa("Đã cài đặt ZEK VPN ✓");
  SetConsoleOutputCP(cuTrang);
  const std::wstring mong = L"Đã cài đặt ZEK VPN ✓";
  EXPECT_EQ(docTu(o, static_cast<DWORD>(mong.size())), mong);
}

}  // namespace
