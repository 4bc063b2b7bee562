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
