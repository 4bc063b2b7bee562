#include "platform/dau_ra.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using platform::anKhoa;
using platform::kKhoaDaAn;

// Keys as the generator makes them: 32 bytes in base64.
const std::string kKhoa = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
// Holds both "/" and "+", so a search that takes only letters and digits for key characters would
// miss it.
const std::string kKhoaGach = "0/OS1tUuBhGV3rKa5d0pXrl+Z0Q7zdfAlBpiTeY/6GQ=";

TEST(AnKhoa, HidesEveryKeyShapeAndNothingElse) {
  const std::string an = kKhoaDaAn;
  const std::pair<std::string, std::string> ca[] = {
      // What wg prints for a key it cannot take.
      {"Key is not the correct length or format: `" + kKhoa + "'\n",
       "Key is not the correct length or format: `" + an + "'\n"},
      {kKhoa, an},
      {"PrivateKey = " + kKhoaGach + "\r\nListenPort = 51820",
       "PrivateKey = " + an + "\r\nListenPort = 51820"},
      {"PrivateKey=" + kKhoa + "\tPUB=" + kKhoaGach, "PrivateKey=" + an + "\tPUB=" + an},
      {kKhoa + kKhoaGach, an + an},
      // Without its "=": the 43rd character of a key carries two zero bits.
      {"`" + kKhoa.substr(0, 43) + "'", "`" + an + "'"},
      {"`" + kKhoa.substr(0, 42) + "B'", "`" + kKhoa.substr(0, 42) + "B'"},
      // A key glued to other key characters, with two "=", or in hex as a
      // tool may print it: a longer run may hold a key, and goes whole.
      {"x" + kKhoa, an},
      {kKhoa + "=", an},
      {kKhoa.substr(0, 43) + "A", an},
      {"private_key=" + std::string(64, 'a') + "\n", "private_key=" + an + "\n"},
      // In the URL-safe alphabet.
      {"k=" + std::string("0_OS1tUuBhGV3rKa5d0pXrl-Z0Q7zdfAlBpiTeY_6GQ") + " x", "k=" + an + " x"},
      // A shorter run is no key.
      {kKhoa.substr(1), kKhoa.substr(1)},
      {std::string(42, 'a'), std::string(42, 'a')},
      {"exit status 1 - Line unrecognized: `Foo'\n", "exit status 1 - Line unrecognized: `Foo'\n"},
      {"C:\\Program Files\\WireGuard\\wg.exe", "C:\\Program Files\\WireGuard\\wg.exe"},
      {"", ""},
  };
  for (const auto& c : ca) EXPECT_EQ(anKhoa(c.first), c.second) << c.first;
}

TEST(AnKhoa, ErrorTextOfARunHidesKeysInTheOutputOnly) {
  KetQua<std::string> kq{"Key is not the correct length or format: `" + kKhoa + "'\n",
                         Loi("exit status 1", 1)};
  EXPECT_EQ(platform::moTaLoiLenh(kq),
            "exit status 1 - Key is not the correct length or format: `" + std::string(kKhoaDaAn) +
                "'\n");
}

TEST(AnKhoa, ALongOutputIsCutAndNoKeyShowsInPartAtTheCut) {
  const size_t n = platform::kDauRaMoTaToiDa;
  struct Ca {
    std::string dauRa;
    std::string duoi;  // what the text ends with
  };
  const Ca cac[] = {
      // A flood: cut, its size told.
      {std::string(70000, 'e') + "!", "... (70001 byte)"},
      // A key across the cut goes whole, not its first half.
      {std::string(n - 20, ' ') + kKhoa + std::string(100, ' '),
       std::string(n - 20, ' ') + "... (" + std::to_string(n + 124) + " byte)"},
      // A Vietnamese letter across the cut is not split.
      {std::string(n - 1, '.') + "\xC4\x91" + std::string(10, '.'),
       std::string(n - 1, '.') + "... (" + std::to_string(n + 11) + " byte)"},
  };
  for (const Ca& ca : cac) {
    std::string t = platform::moTaLoiLenh({ca.dauRa, Loi("exit status 1", 1)});
    EXPECT_LE(t.size(), n + 64);
    ASSERT_GE(t.size(), ca.duoi.size());
    EXPECT_EQ(t.substr(t.size() - ca.duoi.size()), ca.duoi);
    EXPECT_EQ(t.find(kKhoa.substr(0, 20)), std::string::npos);
  }
  // A tool writing in a code page of its own: its bytes reach no page or
  // log as they are.
  EXPECT_EQ(platform::moTaLoiLenh({"Kh\xf4ng t\xecm", Loi("exit status 1", 1)}),
            "exit status 1 - Kh\xef\xbf\xbdng t\xef\xbf\xbdm");
  // A short output stays whole.
  EXPECT_EQ(platform::moTaLoiLenh({"Foo\n", Loi("exit status 1", 1)}), "exit status 1 - Foo\n");
}

TEST(LoiGioiHan, NamesTheToolByItsFileAndTheLimit) {
  using std::chrono::milliseconds;
  // Folders are cut at either kind of slash on every platform. Seconds drop trailing zeros but
  // keep inner ones: 1500 ms gives 1.5, 3007 ms gives 3.007.
  const struct {
    std::string chuongTrinh;
    milliseconds thoiHan;
    std::string text;
  } ca[] = {
      {"C:\\Program Files\\WireGuard\\wg.exe", milliseconds(10000),
       "wg.exe het thoi gian sau 10 giay"},
      {"/opt/WireGuard/wireguard.exe", milliseconds(60000),
       "wireguard.exe het thoi gian sau 60 giay"},
      {"sc", milliseconds(1500), "sc het thoi gian sau 1.5 giay"},
      {"netsh", milliseconds(250), "netsh het thoi gian sau 0.25 giay"},
      {"schtasks", milliseconds(3007), "schtasks het thoi gian sau 3.007 giay"},
  };
  for (const auto& c : ca) {
    EXPECT_EQ(platform::loiHetThoiGian(c.chuongTrinh, c.thoiHan).text(), c.text);
  }
  // 64 << 20 is 67108864 bytes, shown as 64 MiB; 1000 is below one MiB and stays in bytes.
  EXPECT_EQ(platform::loiQuaDauRa("C:\\x\\wg.exe", size_t{64} << 20).text(),
            "wg.exe ghi ra hon 64 MiB");
  EXPECT_EQ(platform::loiQuaDauRa("wg", 1000).text(), "wg ghi ra hon 1000 byte");
}

}  // namespace
