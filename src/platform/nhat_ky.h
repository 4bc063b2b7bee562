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

// Sends later lines to the file (not owned; nullptr: back to standard error).
// The caller keeps the file open until it switches the logger away again.
void datFileNhatKy(FileGhiNoi* file);

// The line as it would be written, for the given local time.
std::string dongNhatKy(const GioDiaPhuong& gio, std::initializer_list<std::string> phan);

}  // namespace platform
