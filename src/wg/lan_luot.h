// Runs a job that brings something outside in line with the current state,
// one run at a time, so that the outside ends on the latest state.
//
// A caller that arrives while a run is going on waits for it to end; the next
// run then starts afresh and reads the state after every such caller's change,
// so it serves all of them at once and they all get its result. A caller never
// gets the result of a run that started before it arrived.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

#include "platform/loi.h"

class LanLuot {
 public:
  using Viec = std::function<KetQua<std::string>()>;

  // Runs viec (or waits for a run that started after this call) and returns
  // that run's result. viec runs without any lock of this object held. An
  // exception out of viec is that run's error ("loi bat ngo: " and its
  // text) for it and its waiters; later calls run as usual.
  KetQua<std::string> chay(const Viec& viec);

 private:
  std::mutex mu_;
  std::condition_variable xong_;
  bool dangChay_ = false;
  uint64_t soGoi_ = 0;   // calls numbered in their order of arrival
  uint64_t daPhuc_ = 0;  // every call up to this number has its result
  KetQua<std::string> ketQua_;
};

// The result of a job, with an exception it throws as an error ("loi bat
// ngo: " and its text), so that it reaches every waiter.
template <class T, class F>
KetQua<T> chayBatLoi(const F& viec) {
  try {
    return viec();
  } catch (const std::exception& e) {
    return {T{}, Loi(std::string("loi bat ngo: ") + e.what())};
  } catch (...) {
    return {T{}, Loi("loi bat ngo")};
  }
}

// Runs a read-only job for many callers at once: a caller that arrives while
// a run is going on waits for that run and takes its result instead of
// starting its own, so a slow or hung command is never stacked up by every
// caller that waits on it. A result is at most one run older than the call.
// The result is kept only until its last waiter has taken it: a result
// whose copies share their data (BangTrangThai) is then held by its callers
// alone and goes with the last of them. An exception out of the job is
// handled as in LanLuot.
template <class T = std::string>
class ChiaSeLanChay {
 public:
  using Viec = std::function<KetQua<T>()>;

  // The result of the run going on at the call, or of a run started by it.
  // viec runs without any lock of this object held.
  KetQua<T> chay(const Viec& viec) {
    std::unique_lock<std::mutex> giu(mu_);
    if (dangChay_) {
      const uint64_t cho = soLanXong_ + 1;
      ++soCho_;
      xong_.wait(giu, [&] { return soLanXong_ >= cho; });
      KetQua<T> kq = ketQua_;
      if (--soCho_ == 0) ketQua_ = KetQua<T>{};
      return kq;
    }
    dangChay_ = true;
    giu.unlock();
    KetQua<T> kq = chayBatLoi<T>(viec);
    giu.lock();
    dangChay_ = false;
    ++soLanXong_;
    if (soCho_ > 0) {
      ketQua_ = kq;
      xong_.notify_all();
    }
    return kq;
  }

 private:
  std::mutex mu_;
  std::condition_variable xong_;
  bool dangChay_ = false;
  uint64_t soLanXong_ = 0;  // runs ended so far
  uint64_t soCho_ = 0;      // callers waiting for a run's end or its result
  KetQua<T> ketQua_;        // the last run's, while soCho_ > 0
};
