// A tool that leaves a background process behind, as schtasks does under
// Wine: it starts a copy of itself that inherits its standard output and
// error and outlives it, writes, and exits at once. Usage:
//   de_lai_con TEXT N [BYTES]   writes TEXT and a line feed, then BYTES
//                               letters x, to standard output; exits with N
// The copy left behind writes nothing for 12 s, then a dot every 200 ms until
// a write fails (the reader has gone) or a minute has passed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dau_vao.h"
#include "platform/paths.h"

#ifndef _WIN32
#include <spawn.h>
extern char** environ;
#endif

namespace {

int song() {
  using std::chrono::milliseconds;
  std::this_thread::sleep_for(std::chrono::seconds(12));
  for (int i = 0; i < 240; ++i) {
    if (std::fputs(".", stdout) < 0 || std::fflush(stdout) != 0) return 0;
    std::this_thread::sleep_for(milliseconds(200));
  }
  return 0;
}

bool batDauBanSao(const std::string& minh) {
#ifdef _WIN32
  int n = MultiByteToWideChar(CP_UTF8, 0, minh.c_str(), -1, nullptr, 0);
  std::wstring exe(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, minh.c_str(), -1, exe.data(), n);
  exe.resize(static_cast<size_t>(n - 1));
  std::wstring dong = L"\"" + exe + L"\" --chau";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), dong.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &si, &pi)) {
    return false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
#else
  char chau[] = "--chau";
  char* argv[] = {const_cast<char*>(minh.c_str()), chau, nullptr};
  pid_t pid;
  return ::posix_spawn(&pid, minh.c_str(), nullptr, nullptr, argv, environ) == 0;
#endif
}

}  // namespace

int chinh(const std::vector<std::string>& thamSo) {
  if (thamSo.size() == 2 && thamSo[1] == "--chau") return song();
  if (thamSo.size() < 3) return 100;
  KetQua<std::string> minh = platform::duongDanChuongTrinh();
  if (minh.loi || !batDauBanSao(minh.giaTri)) return 101;
  std::string ra = thamSo[1] + "\n";
  if (thamSo.size() > 3) ra.append(std::strtoul(thamSo[3].c_str(), nullptr, 10), 'x');
  std::fwrite(ra.data(), 1, ra.size(), stdout);
  std::fflush(stdout);
  return std::atoi(thamSo[2].c_str());
}
