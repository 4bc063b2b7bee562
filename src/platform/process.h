// Starting another program and waiting for it to end.
#pragma once

#include <string>
#include <vector>

#include "platform/loi.h"

namespace platform {

constexpr int kGiaHanDocMs = 2000;

struct CachChay {
  // Standard error goes into the same pipe as standard output, so the two
  // keep their relative order. Otherwise standard error is discarded.
  bool gopLoi = false;
  // No console window for the child (Windows: CREATE_NO_WINDOW).
  bool an = false;
  // chuongTrinh names a tool of the operating system (sc, netsh, schtasks).
  // On Windows it is run from the system folder (GetSystemDirectoryW), never
  // searched on PATH, whose folders ordinary users may be able to write to.
  // Elsewhere it is searched on PATH like any name: there the tools are
  // development stand-ins.
  bool congCuHeThong = false;
};

// Starts chuongTrinh directly (no shell) with thamSo as its arguments after
// its own name, standard input empty, and waits for it without a time limit.
// A name without a folder part is looked up on the search path (on Windows
// with ".exe" added when it has no extension). The child inherits no handle
// of ours but its pipe.
//
// The output is read until the pipe ends, or once the child itself has ended
// for at most kGiaHanDocMs more: a background process the child started may
// hold the pipe open for as long as it lives. What was read by then is the
// result; the exit status is the child's.
//
// giaTri holds the captured bytes as they are, also on failure. loi is empty
// on exit status 0; otherwise its text is the start error (ma() = the OS
// code) or "exit status N" (ma() = N).
KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                    const std::vector<std::string>& thamSo, CachChay cach = {});

// Tests only: system tools (congCuHeThong) are run from thuMuc instead;
// empty restores the normal place. The program itself never calls it, so no
// setting from outside the process can move where its tools are found.
void datThuMucCongCuHeThong(const std::string& thuMuc);

// The Windows command line for these arguments (the program's name first),
// quoted so that CommandLineToArgvW and the C runtime give back exactly
// these arguments. Portable, so that the rules can be checked anywhere.
std::string dongLenhWindows(const std::vector<std::string>& thamSo);

}  // namespace platform
