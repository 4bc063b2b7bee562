// Prints the arguments it was given, one per line, so a test can see exactly
// how they arrived. Usage:
//   in_tham_so [--ra TEXT] [--loi TEXT] [--ngu MS] [--thoat N] -- ARGS...
// --ra / --loi write TEXT and a line feed to standard output / error at once,
// in the order given; --ngu sleeps; --thoat sets the exit status. Each argument after "--"
// is then printed as <...>: printable ASCII as it is, a backslash doubled,
// every other byte as \xNN. With --argvw 1 first (Windows), the arguments are
// read again from the command line by CommandLineToArgvW instead of the C
// runtime, the other splitter that Windows programs use.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dau_vao.h"

#ifdef _WIN32
#include <shellapi.h>
#endif

namespace {

std::string dangRo(const std::string& s) {
  std::string ra = "<";
  for (unsigned char c : s) {
    if (c == '\\') {
      ra += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      ra += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      ra += buf;
    }
  }
  return ra + ">\n";
}

void viet(std::FILE* f, const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), f);
  std::fflush(f);
}

}  // namespace

std::vector<std::string> theoShell32(const std::vector<std::string>& thamSo) {
#ifdef _WIN32
  int n = 0;
  wchar_t** v = CommandLineToArgvW(GetCommandLineW(), &n);
  if (v == nullptr) return thamSo;
  std::vector<std::string> ra;
  for (int i = 0; i < n; ++i) ra.push_back(sangUtf8(v[i]));
  LocalFree(v);
  return ra;
#else
  return thamSo;
#endif
}

int chinh(const std::vector<std::string>& thamSoCrt) {
  const bool shell32 = thamSoCrt.size() > 1 && thamSoCrt[1] == "--argvw";
  const std::vector<std::string> thamSo = shell32 ? theoShell32(thamSoCrt) : thamSoCrt;
  int maThoat = 0;
  size_t i = 1;
  for (; i < thamSo.size() && thamSo[i] != "--"; ++i) {
    const std::string& tuyChon = thamSo[i];
    if (i + 1 >= thamSo.size()) return 2;
    const std::string& giaTri = thamSo[++i];
    if (tuyChon == "--ra") {
      viet(stdout, giaTri + "\n");
    } else if (tuyChon == "--loi") {
      viet(stderr, giaTri + "\n");
    } else if (tuyChon == "--ngu") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(giaTri.c_str())));
    } else if (tuyChon == "--thoat") {
      maThoat = std::atoi(giaTri.c_str());
    } else if (tuyChon != "--argvw") {  // --argvw was handled above
      return 2;
    }
  }
  for (++i; i < thamSo.size(); ++i) viet(stdout, dangRo(thamSo[i]));
  return maThoat;
}
