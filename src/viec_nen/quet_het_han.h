// The expiry sweep: once a client's date has passed it is locked, with one
// log line per client and one apply for all the clients locked together.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "data/so_dang_ky.h"
#include "platform/loi.h"
#include "wg/ap_dung.h"

namespace viec_nen {

// What a sweep uses from outside, so that tests can set the time and watch
// the applies.
struct MoiTruongQuet {
  std::function<int64_t()> bayGioNano;          // Unix nanoseconds
  std::function<KetQua<std::string>()> apDung;  // called without the registry's lock
  MayChoApDung* choApDung = nullptr;            // locked clients not yet applied
};
// The clock, wg's apply and wg's list of clients waiting for it.
MoiTruongQuet moiTruongQuetThat(DieuKhienWG& wg);

// One sweep: locks and saves every enabled client past its date
// (tatMayHetHan), logs each, then applies once when any was locked or an
// earlier sweep's apply failed: a locked client stays in the tunnel until an
// apply succeeds, so mt.choApDung keeps it until then. A failed save is
// logged and changes nothing; the next sweep tries again. Returns how many
// clients were locked.
KetQua<size_t> quetHetHan(SoDangKy& so, const MoiTruongQuet& mt);

// Seconds between sweeps: a date is acted on within this time of passing.
constexpr int kChuKyQuetGiay = 10;

// The sweep on a task of its own for as long as this object lives: the first
// sweep at once, then one every kChuKyQuetGiay. The destructor stops the task
// and waits for a sweep under way to end. so outlives the object. Built
// beside the web server and ended with it.
class ChayQuetHetHan {
 public:
  ChayQuetHetHan(SoDangKy& so, MoiTruongQuet mt);
  ~ChayQuetHetHan();
  ChayQuetHetHan(const ChayQuetHetHan&) = delete;
  ChayQuetHetHan& operator=(const ChayQuetHetHan&) = delete;

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool dung_ = false;  // guarded by mu_
  std::thread luong_;
};

}  // namespace viec_nen
