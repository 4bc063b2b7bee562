// The entry of a helper program: its arguments as UTF-8 texts on both
// platforms (on Windows read as the system gives them, in UTF-16, through
// wmain), and standard output and error in binary mode, so the bytes a test
// reads are exactly the bytes written.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>
#endif

// The helper's own main; thamSo[0] is its name as it was started.
int chinh(const std::vector<std::string>& thamSo);

#ifdef _WIN32
inline std::string sangUtf8(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  s.resize(static_cast<size_t>(n - 1));
  return s;
}

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> thamSo;
  for (int i = 0; i < argc; ++i) thamSo.push_back(sangUtf8(argv[i]));
  return chinh(thamSo);
}
#else
int main(int argc, char** argv) { return chinh(std::vector<std::string>(argv, argv + argc)); }
#endif
