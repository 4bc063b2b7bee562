// The expiry sweep: once a client's date has passed it is locked, with one
// log line per client and one apply for all the clients locked together.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "data/so_dang_ky.h"
#include "lich_su/lich_su.h"
#include "platform/loi.h"
#include "platform/moi_truong.h"
#include "wg/ap_dung.h"

namespace viec_nen {

// The apply a sweep ends with, and the clients still waiting for one.
struct ApDungQuet {
  std::function<KetQua<std::string>()> apDung;  // called without the registry's lock
  MayChoApDung* choApDung = nullptr;            // locked clients not yet applied
};
// wg's apply and wg's list of clients waiting for it.
ApDungQuet apDungQuetCua(DieuKhienWG& wg);

// One sweep at mt's wall clock, its lines in mt's log: locks and saves every
// enabled client past its date (tatMayHetHan), logs each, does the quotas'
// pass (quetHanMuc: locks over quota, unlocks at a new month), then applies
// once when any client changed or an earlier sweep's apply failed: a locked
// client stays in the tunnel until an apply succeeds, so ad.choApDung keeps
// it until then. A failed save is logged and changes nothing; the next sweep
// tries again. Returns how many clients were locked (by date or quota).
// lichSu (may be null) also stores each line as an event.
KetQua<size_t> quetHetHan(platform::MoiTruong& mt, SoDangKy& so, const ApDungQuet& ad,
                          lich_su::LichSu* lichSu = nullptr);

// The time between sweeps: a date is acted on within this time of passing.
constexpr std::chrono::milliseconds kChuKyQuet = std::chrono::seconds(10);

// The sweep on a task of its own for as long as this object lives: the first
// sweep at once, then one every chuKy. The destructor stops the task and
// waits for a sweep under way to end. mt, so and lichSu outlive the object. Built
// beside the web server and ended with it.
class ChayQuetHetHan {
 public:
  ChayQuetHetHan(platform::MoiTruong& mt, SoDangKy& so, ApDungQuet ad,
                 std::chrono::milliseconds chuKy = kChuKyQuet,
                 lich_su::LichSu* lichSu = nullptr);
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
