// Helper programs (tests/helpers) are built beside the test binary: found
// from the binary's own path, which under Wine is a Windows path too.
#pragma once

#include <string>

#include "platform/paths.h"

namespace kiem_thu {

#ifdef _WIN32
inline const char* const kDuoiExe = ".exe";
#else
inline const char* const kDuoiExe = "";
#endif

inline std::string thuMucChuongTrinhPhu() {
  std::string minh = platform::duongDanChuongTrinh().giaTri;
  return minh.substr(0, minh.find_last_of("/\\"));
}

// Full path of the helper program `ten`.
inline std::string chuongTrinhPhu(const std::string& ten) {
  return platform::noiDuongDan(thuMucChuongTrinhPhu(), ten + kDuoiExe);
}

}  // namespace kiem_thu
