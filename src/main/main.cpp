// The entry point: load the configuration, then run exactly one course.
#include <cstdio>
#include <string>

#include "data/cau_hinh.h"

namespace {

int baoLoi(const std::string& truoc, const Loi& loi) {
  std::string dong = truoc.empty() ? loi.text() : truoc + " " + loi.text();
  std::fprintf(stderr, "%s\n", dong.c_str());
  return 1;
}

}  // namespace

int main(int, char**) {
  if (Loi loi = napCauHinh()) return baoLoi("Loi nap cau hinh:", loi);
  return 0;
}
