// The limits of one run (CachChay::thoiHan, gioiHanDauRa) as both sides of
// the process seam apply them. Included by process-*.cpp only.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>

#include "platform/dau_ra.h"
#include "platform/loi.h"
#include "platform/process.h"

namespace platform {

using DongHo = std::chrono::steady_clock;

// Why reading the child's output stopped.
enum class LyDoDung {
  HetOng,    // the pipe ended, or the grace after the child's end ran out
  LoiDoc,    // reading failed
  HetGio,    // the time limit passed while the child still ran
  QuaDauRa,  // the child wrote more than the output limit
};

struct GioiHanChay {
  // The deadline counts from now: construct it just before the start.
  explicit GioiHanChay(const CachChay& cach)
      : thoiHan(cach.thoiHan),
        dauRa(cach.gioiHanDauRa),
        giaHanDoc(cach.giaHanDoc),
        hanChot(hanTu(cach.thoiHan)),
        coOng(std::clamp<size_t>(cach.duKienDauRa, kOngNho, kOngLon)) {}

  // The error for a run stopped by a limit; none otherwise.
  Loi loiVuot(LyDoDung lyDo, const std::string& chuongTrinh) const {
    if (lyDo == LyDoDung::HetGio) return loiHetThoiGian(chuongTrinh, thoiHan);
    if (lyDo == LyDoDung::QuaDauRa) return loiQuaDauRa(chuongTrinh, dauRa);
    return Loi();
  }

  std::chrono::milliseconds thoiHan;
  size_t dauRa;
  std::chrono::milliseconds giaHanDoc;
  DongHo::time_point hanChot;
  // The pipe's size: room for a likely output of up to a megabyte, so that a
  // large dump is written without the child waiting for each 64 KiB to be
  // read, and read in fewer, larger pieces.
  size_t coOng;
  static constexpr size_t kOngNho = 64 * 1024;
  static constexpr size_t kOngLon = 1024 * 1024;
  // The most read in one call.
  static constexpr size_t kMoiLanDoc = 64 * 1024;

 private:
  // A limit beyond a year counts as a year, so that the sum cannot overflow.
  static DongHo::time_point hanTu(std::chrono::milliseconds thoiHan) {
    constexpr std::chrono::milliseconds kNam = std::chrono::hours(24 * 365);
    return DongHo::now() + std::min(std::max(thoiHan, std::chrono::milliseconds(0)), kNam);
  }
};

}  // namespace platform
