// A narrow door: at most n callers inside at once, the others wait their
// turn. For the pages whose memory grows with the registry, so that many
// readers at once hold no more of it than a few, while the processor, the
// real limit, stays as busy as before.
#pragma once

#include <condition_variable>
#include <mutex>

namespace web {

class CuaHep {
 public:
  explicit CuaHep(int soCho) : con_(soCho < 1 ? 1 : soCho) {}
  CuaHep(const CuaHep&) = delete;
  CuaHep& operator=(const CuaHep&) = delete;

  // Inside for as long as it lives.
  class Luot {
   public:
    explicit Luot(CuaHep& c) : c_(c) {
      std::unique_lock<std::mutex> giu(c_.mu_);
      c_.cv_.wait(giu, [this] { return c_.con_ > 0; });
      --c_.con_;
    }
    ~Luot() {
      {
        std::lock_guard<std::mutex> giu(c_.mu_);
        ++c_.con_;
      }
      c_.cv_.notify_one();
    }
    Luot(const Luot&) = delete;
    Luot& operator=(const Luot&) = delete;

   private:
    CuaHep& c_;
  };

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int con_;  // places left; guarded by mu_
};

}  // namespace web
