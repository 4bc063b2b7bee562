// Takes a file's lock (platform::ChotFile) the way an apply does, for tests of
// the lock between processes. Usage:
//   giu_chot FILE LOG   appends "cho" and a line feed to LOG, waits for the
//                       lock of FILE, appends "co", and exits (which releases it)
#include <fstream>
#include <string>
#include <vector>

#include "platform/chot_file.h"

namespace {

void ghiThem(const std::string& log, const char* dong) {
  std::ofstream(log, std::ios::app | std::ios::binary) << dong << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> thamSo(argv, argv + argc);
  if (thamSo.size() != 3) return 100;
  ghiThem(thamSo[2], "cho");
  KetQua<platform::ChotFile> chot = platform::ChotFile::lay(thamSo[1]);
  if (chot.loi) return 1;
  ghiThem(thamSo[2], "co");
  return 0;
}
