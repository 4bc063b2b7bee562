// Starting another program and waiting for it to end.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/loi.h"

namespace platform {

constexpr int kGiaHanDocMs = 2000;
constexpr std::chrono::milliseconds kThoiHanMacDinh = std::chrono::seconds(60);
constexpr size_t kGioiHanDauRaMacDinh = size_t{64} << 20;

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
  // How long the child may run. When it passes, the child and every process
  // it started are ended (Windows: a job object; POSIX: its process group)
  // and the call fails with "<name> het thoi gian sau N giay".
  std::chrono::milliseconds thoiHan = kThoiHanMacDinh;
  // The most output kept. A child that writes more is ended the same way
  // and the call fails with "<name> ghi ra hon N MiB"; giaTri then holds
  // the first gioiHanDauRa bytes.
  size_t gioiHanDauRa = kGioiHanDauRaMacDinh;
  // The output's likely size (0: unknown): room for it is made at once
  // instead of growing a large output step by step, copying it each time.
  size_t duKienDauRa = 0;
  // How long the output is still read once the child itself has ended.
  std::chrono::milliseconds giaHanDoc{kGiaHanDocMs};
};

// Starts chuongTrinh directly (no shell) with thamSo as its arguments after
// its own name, standard input empty, and waits for it at most cach.thoiHan.
// The core calls it through MoiTruong::chayChuongTrinh (platform/moi_truong.h).
// A name without a folder part is looked up on the search path (on Windows
// with ".exe" added when it has no extension). The child inherits no handle
// of ours but its pipe.
//
// The output is read until the pipe ends, or once the child itself has ended
// for at most cach.giaHanDoc more: a background process the child started may
// hold the pipe open for as long as it lives (never past the time limit).
// What was read by then is the result; the exit status is the child's. On
// Windows such a process is ended when the call returns (its job closes); on
// POSIX it lives on. A process that leaves the child's process group (setsid)
// or its job (breakaway) is beyond our reach.
//
// giaTri holds the captured bytes as they are, also on failure (but for a
// system tool's output on Windows that is not UTF-8, which is read in the
// console's code page and given as UTF-8): they may
// hold secrets (a key wg echoes), so they reach a log, a page or an error
// text only through moTaLoiLenh (platform/dau_ra.h). loi is empty on exit
// status 0; otherwise its text is the start error (ma() = the OS code),
// "exit status N" (ma() = N), or one of the two limits above.
KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                    const std::vector<std::string>& thamSo, CachChay cach = {});

// The Windows command line for these arguments (the program's name first),
// quoted so that CommandLineToArgvW and the C runtime give back exactly
// these arguments. Portable, so that the rules can be checked anywhere.
std::string dongLenhWindows(const std::vector<std::string>& thamSo);

}  // namespace platform
