// The line logger's format: "YYYY/MM/DD HH:MM:SS " (local time), then the
// parts separated by single blanks, then a line feed. The logger itself is
// MoiTruong::ghiNhatKy (platform/moi_truong.h): whole lines are written under
// one lock, so lines from several tasks never mix.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/clock.h"

namespace platform {

// A place for log lines (the service's log, which starts a new file when it
// grows too big). ghi is called with one whole line, under the logger's lock;
// false when the line could not be placed, which then goes to standard error.
class NoiNhatKy {
 public:
  virtual ~NoiNhatKy() = default;
  virtual bool ghi(const std::string& dong) = 0;
};

// The line as it would be written, for the given local time.
std::string dongNhatKy(const GioDiaPhuong& gio, std::initializer_list<std::string> phan);

}  // namespace platform
