/*
 * Builds one log line as a string, time stamp first; nothing is written or locked here.
 */
#include "platform/nhat_ky.h"

#include <cstdio>

namespace platform {

std::string dongNhatKy(const GioDiaPhuong& g, std::initializer_list<std::string> phan) {
  char dau[32];
  std::snprintf(dau, sizeof dau, "%04d/%02d/%02d %02d:%02d:%02d ", g.nam, g.thang, g.ngay, g.gio,
                g.phut, g.giay);
  std::string dong = dau;
  // Without parts the line is just the stamp, its trailing blank and the line feed.
  bool dauTien = true;
  for (const std::string& p : phan) {
    if (!dauTien) dong += ' ';
    dong += p;
    dauTien = false;
  }
  return dong + "\n";
}

}  // namespace platform
