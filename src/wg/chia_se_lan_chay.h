// Runs a read-only job for many callers at once: a caller that arrives while
// a run is going on waits for that run and takes its result instead of
// starting its own, so a slow or hung command is never stacked up by every
// caller that waits on it. A result is at most one run older than the call.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/loi.h"

class ChiaSeLanChay {
 public:
  using Viec = std::function<KetQua<std::string>()>;

  // The result of the run going on at the call, or of a run started by it.
  // viec runs without any lock of this object held.
  KetQua<std::string> chay(const Viec& viec);

 private:
  std::mutex mu_;
  std::condition_variable xong_;
  bool dangChay_ = false;
  uint64_t soLanXong_ = 0;  // runs ended so far
  KetQua<std::string> ketQua_;
};
