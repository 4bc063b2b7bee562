// Starts a program with no standard input, output or error at all, as a
// service starts, waits for it and prints "ma_thoat=N" with its exit status
// (on POSIX a signal gives "tin_hieu=N"). Usage:
//   chay_khong_chuan [NAME=VALUE...] PROGRAM ARGS...
// Each NAME=VALUE before the program is set in its environment.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dau_vao.h"
#include "platform/process.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::wstring rong(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

int chay(const std::vector<std::string>& lenh) {
  std::wstring dong = rong(platform::dongLenhWindows(lenh));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;  // all three left null
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, dong.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                      nullptr, &si, &pi)) {
    std::fprintf(stderr, "CreateProcessW loi %lu\n", GetLastError());
    return 2;
  }
  CloseHandle(pi.hThread);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD ma = 0;
  GetExitCodeProcess(pi.hProcess, &ma);
  CloseHandle(pi.hProcess);
  std::printf("ma_thoat=%lu\n", ma);
  return 0;
}

void datBien(const std::string& ten, const std::string& giaTri) {
  SetEnvironmentVariableW(rong(ten).c_str(), rong(giaTri).c_str());
}
#else
int chay(const std::vector<std::string>& lenh) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    ::close(0);
    ::close(1);
    ::close(2);
    std::vector<char*> argv;
    for (const std::string& s : lenh) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int tt = 0;
  if (waitpid(pid, &tt, 0) < 0) return 2;
  if (WIFSIGNALED(tt)) {
    std::printf("tin_hieu=%d\n", WTERMSIG(tt));
  } else {
    std::printf("ma_thoat=%d\n", WEXITSTATUS(tt));
  }
  return 0;
}

void datBien(const std::string& ten, const std::string& giaTri) {
  setenv(ten.c_str(), giaTri.c_str(), 1);
}
#endif

}  // namespace

int chinh(const std::vector<std::string>& thamSo) {
  size_t i = 1;
  for (; i < thamSo.size(); ++i) {
    size_t bang = thamSo[i].find('=');
    if (bang == std::string::npos || bang == 0) break;
    datBien(thamSo[i].substr(0, bang), thamSo[i].substr(bang + 1));
  }
  if (i >= thamSo.size()) {
    std::fprintf(stderr, "thieu chuong trinh\n");
    return 2;
  }
  return chay(std::vector<std::string>(thamSo.begin() + static_cast<long>(i), thamSo.end()));
}
