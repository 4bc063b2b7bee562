// A tool that hangs or floods its output, for the limits of a run. Usage:
//   cong_cu_treo treo FILE   writes "bat dau" and a line feed, starts a copy of
//                            itself that writes its process id into FILE and
//                            sleeps two minutes, waits for FILE, then sleeps
//                            two minutes itself
//   cong_cu_treo xa N        writes N letters x (N < 0: without end), exits 0
// The copy inherits standard output, so it holds the caller's pipe as well.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dau_vao.h"
#include "platform/paths.h"

#ifndef _WIN32
#include <spawn.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

void ngu() { std::this_thread::sleep_for(std::chrono::minutes(2)); }

long soTienTrinh() {
#ifdef _WIN32
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(::getpid());
#endif
}

// Written beside, then renamed: a reader never sees a part.
int chau(const std::string& file) {
  fs::path dich = fs::u8path(file);
  fs::path tam = fs::u8path(file + ".tam");
  std::ofstream(tam) << soTienTrinh() << "\n";
  fs::rename(tam, dich);
  ngu();
  return 0;
}

#ifdef _WIN32
std::wstring rong(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
  w.resize(static_cast<size_t>(n - 1));
  return w;
}
#endif

bool batDauBanSao(const std::string& minh, const std::string& file) {
#ifdef _WIN32
  std::wstring exe = rong(minh);
  std::wstring dong = L"\"" + exe + L"\" chau \"" + rong(file) + L"\"";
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
  char lenh[] = "chau";
  char* argv[] = {const_cast<char*>(minh.c_str()), lenh, const_cast<char*>(file.c_str()), nullptr};
  pid_t pid;
  return ::posix_spawn(&pid, minh.c_str(), nullptr, nullptr, argv, environ) == 0;
#endif
}

int treo(const std::string& file) {
  std::fputs("bat dau\n", stdout);
  std::fflush(stdout);
  KetQua<std::string> minh = platform::duongDanChuongTrinh();
  if (minh.loi || !batDauBanSao(minh.giaTri, file)) return 101;
  while (!fs::exists(fs::u8path(file))) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ngu();
  return 0;
}

int xa(long long n) {
  static char khoi[65536];
  std::fill(std::begin(khoi), std::end(khoi), 'x');
  while (n != 0) {
    size_t phan = n < 0 ? sizeof khoi : static_cast<size_t>(std::min<long long>(n, sizeof khoi));
    if (std::fwrite(khoi, 1, phan, stdout) != phan) return 1;
    if (n > 0) n -= static_cast<long long>(phan);
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int chinh(const std::vector<std::string>& thamSo) {
  if (thamSo.size() != 3) return 100;
  if (thamSo[1] == "treo") return treo(thamSo[2]);
  if (thamSo[1] == "chau") return chau(thamSo[2]);
  if (thamSo[1] == "xa") return xa(std::atoll(thamSo[2].c_str()));
  return 100;
}
