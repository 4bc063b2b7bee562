#include "platform/ten_thiet_bi.h"

#include "platform/url.h"

namespace platform {

bool laTenThietBi(const std::string& ten) {
  // The part before the first dot, blanks at its end ignored, is what
  // Windows compares with its device names.
  std::string goc = thuongAscii(ten.substr(0, ten.find('.')));
  while (!goc.empty() && goc.back() == ' ') goc.pop_back();
  static const char* const kTen[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
  for (const char* t : kTen) {
    if (goc == t) return true;
  }
  return goc.size() == 4 && (goc.compare(0, 3, "com") == 0 || goc.compare(0, 3, "lpt") == 0) &&
         goc[3] >= '0' && goc[3] <= '9';
}

}  // namespace platform
