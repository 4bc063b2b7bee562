// Starting another program and waiting for it to end.
#pragma once

#include <string>
#include <vector>

#include "platform/loi.h"

namespace platform {

struct CachChay {
  // Standard error goes into the same pipe as standard output, so the two
  // keep their relative order. Otherwise standard error is discarded.
  bool gopLoi = false;
  // No console window for the child (Windows: CREATE_NO_WINDOW).
  bool an = false;
};

// Starts chuongTrinh directly (no shell) with thamSo as its arguments after
// its own name, standard input empty, and waits for it without a time limit.
// A name without a folder part is looked up on the search path (on Windows
// with ".exe" added when it has no extension). The child inherits no handle
// of ours but its pipe.
//
// giaTri holds the captured bytes as they are, also on failure. loi is empty
// on exit status 0; otherwise its text is the start error (ma() = the OS
// code) or "exit status N" (ma() = N).
KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                    const std::vector<std::string>& thamSo, CachChay cach = {});

// The Windows command line for these arguments (the program's name first),
// quoted so that CommandLineToArgvW and the C runtime give back exactly
// these arguments. Portable, so that the rules can be checked anywhere.
std::string dongLenhWindows(const std::vector<std::string>& thamSo);

}  // namespace platform
