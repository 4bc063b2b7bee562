// The history's sampler: the tunnel's status recorded once a period, and
// every status a dashboard load read anyway recorded as well (so a busy
// dashboard costs no extra dump).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "data/so_dang_ky.h"
#include "lich_su/kho_lich_su.h"
#include "platform/moi_truong.h"
#include "wg/ap_dung.h"
#include "wg/trang_thai.h"

namespace viec_nen {

// The longest time between two samples.
constexpr std::chrono::milliseconds kChuKyLayMau = std::chrono::minutes(1);
// The pause after a write, in multiples of the write's own time.
constexpr int kNghiSauGhi = 9;

// The sampler on a task of its own for as long as this object lives: a
// status is read (wg.trangThaiWG) when none was read for chuKy, the first at
// once. Every status read by anyone through wg is handed over (its time
// taken at mt's wall clock) and written into kho on this task, so the reader
// never waits for the database; statuses that come while one is written
// are folded into the newest, whose counters hold them all. After a write
// that took d the next waits kNghiSauGhi times d (at most chuKy), so that
// however often the dashboard is loaded the writes take no more than a
// tenth of the time: at ten thousand clients one takes a sizeable fraction
// of a second. The destructor stops the task after the write under way.
// mt, so, wg and kho outlive it.
class ChayLayMau {
 public:
  ChayLayMau(platform::MoiTruong& mt, SoDangKy& so, DieuKhienWG& wg, lich_su::KhoLichSu& kho,
             std::chrono::milliseconds chuKy = kChuKyLayMau);
  ~ChayLayMau();
  ChayLayMau(const ChayLayMau&) = delete;
  ChayLayMau& operator=(const ChayLayMau&) = delete;

 private:
  void chay();

  platform::MoiTruong& mt_;
  SoDangKy& so_;
  DieuKhienWG& wg_;
  lich_su::KhoLichSu& kho_;
  const std::chrono::milliseconds chuKy_;

  std::mutex mu_;
  std::condition_variable cv_;
  bool dung_ = false;               // guarded by mu_
  std::optional<TrangThaiWG> cho_;  // the newest status not yet written; guarded by mu_
  int64_t lucCho_ = 0;              // its time, Unix seconds; guarded by mu_
  std::chrono::steady_clock::time_point mauCuoi_;  // the last status handed over; guarded by mu_
  std::chrono::steady_clock::time_point duocGhi_;  // no write before this; the sampler's task only
  std::thread luong_;
};

}  // namespace viec_nen
