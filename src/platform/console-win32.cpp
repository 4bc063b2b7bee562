#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/he_thong_win32.h"

namespace platform {
namespace {

// _fileno gives a negative number for a stream with no handle behind it, and
// _setmode on that may end the process through the invalid-parameter handler.
void nhiPhan(FILE* luong) {
  int fd = _fileno(luong);
  if (fd < 0) return;
  intptr_t h = _get_osfhandle(fd);
  if (h == -1 || h == -2) return;  // -2: no handle behind the descriptor
  _setmode(fd, _O_BINARY);
}

void ghi(FILE* luong, DWORD soChuan, const std::string& vanBan) {
  HANDLE h = GetStdHandle(soChuan);
  DWORD cheDo = 0;
  if (h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &cheDo)) {
    std::fflush(luong);  // what stdio still holds goes first
    std::wstring w = win32::rong(vanBan);
    size_t da = 0;
    while (da < w.size()) {
      DWORD phan = static_cast<DWORD>(std::min<size_t>(w.size() - da, 8192));
      DWORD n = 0;
      if (!WriteConsoleW(h, w.data() + da, phan, &n, nullptr) || n == 0) return;
      da += n;
    }
    return;
  }
  if (_fileno(luong) < 0) return;
  std::fwrite(vanBan.data(), 1, vanBan.size(), luong);
}

}  // namespace

void chuanBiConsole() {
  nhiPhan(stdout);
  nhiPhan(stderr);
}

void inRa(const std::string& vanBan) { ghi(stdout, STD_OUTPUT_HANDLE, vanBan); }

void inLoi(const std::string& vanBan) { ghi(stderr, STD_ERROR_HANDLE, vanBan); }

}  // namespace platform
