// The file names Windows opens as a device.
#include "platform/ten_thiet_bi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What counts is the part before the first dot, less its trailing spaces: "CON .txt" comes down to
// "CON" and is a device, while "a.con" comes down to "a". Leading spaces are kept, so " con" is an
// ordinary name.
TEST(TenThietBi, DeviceNamesInAnyCaseWithOrWithoutExtension) {
  const struct {
    const char* ten;
    bool laThietBi;
  } bang[] = {
      {"CON", true},
      {"con", true},
      {"Prn", true},
      {"aux", true},
      {"NUL", true},
      {"nul.txt", true},
      {"con.x.conf", true},
      {"CON .txt", true},
      {"nul   ", true},
      {"CONIN$", true},
      {"conout$", true},
      {"CLOCK$", true},
      {"COM0", true},
      {"com1", true},
      {"COM9.log", true},
      {"lpt0", true},
      {"LPT9", true},
      {"Con.", true},
      // Names that only look like one.
      {"CONx", false},
      {"xcon", false},
      {"a.con", false},
      {".nul", false},
      {"COM10", false},
      {"lpt", false},
      {"COMA", false},
      {"co n", false},
      {" con", false},
      {"", false},
      {"conin", false},
      {"rededo.conf", false},
  };
  // COM and LPT need exactly one digit after them, and CONIN needs its dollar sign.
  for (const auto& c : bang) EXPECT_EQ(platform::laTenThietBi(c.ten), c.laThietBi) << c.ten;
}

}  // namespace
