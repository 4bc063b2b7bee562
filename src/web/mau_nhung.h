// The page templates compiled into the program (generated from web/*.html by
// module.cmake).
#pragma once

#include <cstddef>

namespace web {

struct FileNhung {
  const char* ten;              // "web/index.html", ...
  const unsigned char* duLieu;  // the file's bytes (UTF-8 text)
  size_t doDai;
};

extern const FileNhung kFileMau[];
extern const size_t kSoFileMau;

}  // namespace web
