// Stand-in for a system tool (installed under the tool's name, e.g. netsh or
// schtasks): appends one line to "lenh.txt" beside itself, the tool's name
// and then each argument in brackets, so that argument boundaries show. When
// "<name>.thoat" lies beside it, or "<name>.<word>.thoat" for one of its
// arguments without a leading '/' (netsh.delete.thoat, schtasks.delete.thoat),
// prints "loi gia" and exits with the number it holds. Otherwise prints
// "<name>.<word>.ra" when there is one.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/paths.h"

int main(int argc, char** argv) {
  std::string exe = platform::duongDanChuongTrinh().giaTri;
  size_t cat = exe.find_last_of("/\\");
  std::string thuMuc = exe.substr(0, cat), ten = exe.substr(cat + 1);
  if (ten.size() > 4 && ten.compare(ten.size() - 4, 4, ".exe") == 0) ten.resize(ten.size() - 4);
  std::string dong = ten;
  for (int i = 1; i < argc; ++i) dong += std::string(" [") + argv[i] + "]";
  std::ofstream(thuMuc + "/lenh.txt", std::ios::app) << dong << "\n";
  std::ifstream thoat(thuMuc + "/" + ten + ".thoat");
  for (int i = 1; i < argc && !thoat.is_open(); ++i) {
    std::string tu = argv[i][0] == '/' ? argv[i] + 1 : argv[i];
    if (tu.find_first_of("/\\:*?\"<>| ") == std::string::npos) {
      thoat.open(thuMuc + "/" + ten + "." + tu + ".thoat");
    }
  }
  int ma = 0;
  if (thoat >> ma) {
    std::printf("loi gia\n");
    return ma;
  }
  for (int i = 1; i < argc; ++i) {
    std::string tu = argv[i][0] == '/' ? argv[i] + 1 : argv[i];
    if (tu.find_first_of("/\\:*?\"<>| ") != std::string::npos) continue;
    std::ifstream ra(thuMuc + "/" + ten + "." + tu + ".ra");
    if (ra) std::printf("%s", std::string(std::istreambuf_iterator<char>(ra), {}).c_str());
  }
  return 0;
}
