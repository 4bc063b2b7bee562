// The line logger shared by every task: "YYYY/MM/DD HH:MM:SS " (local time),
// then the parts separated by single blanks, then a line feed. Whole lines are
// written under one lock, so lines from several tasks never mix.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"

namespace platform {

void ghiNhatKy(std::initializer_list<std::string> phan);

// A place for log lines that does more than append (the service's log,
// which starts a new file when it grows too big). ghi is called with one
// whole line, under the logger's lock; false when the line could not be
// placed, which then goes to standard error.
class NoiNhatKy {
 public:
  virtual ~NoiNhatKy() = default;
  virtual bool ghi(const std::string& dong) = 0;
};

// Sends later lines to `noi` (not owned; nullptr: back to the file below, or
// standard error). The caller keeps it alive until it switches away again.
void datNoiNhatKy(NoiNhatKy* noi);

// Sends later lines to the file (not owned; nullptr: back to standard error).
// The caller keeps the file open until it switches the logger away again.
void datFileNhatKy(FileGhiNoi* file);

// The line as it would be written, for the given local time.
std::string dongNhatKy(const GioDiaPhuong& gio, std::initializer_list<std::string> phan);

}  // namespace platform
