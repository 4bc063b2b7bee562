// A narrow door: at most n callers inside at once, the others wait their
// turn. For the pages whose memory grows with the registry, so that many
// readers at once hold no more of it than a few, while the processor, the
// real limit, stays as busy as before.
#pragma once

#include <condition_variable>
#include <mutex>

#include "wg/trang_thai.h"

namespace web {

class CuaHep {
 public:
  explicit CuaHep(int soCho) : con_(soCho < 1 ? 1 : soCho) {}
  CuaHep(const CuaHep&) = delete;
  CuaHep& operator=(const CuaHep&) = delete;

  // Inside for as long as it lives. tt is the caller's tunnel status: while
  // callers wait, the door keeps only the newest of their statuses (the
  // largest lan), and each comes in with that one, as new as its own or
  // newer. So the waiting hold one status between them, not one each.
  class Luot {
   public:
    Luot(CuaHep& c, TrangThaiWG& tt);
    ~Luot();
    Luot(const Luot&) = delete;
    Luot& operator=(const Luot&) = delete;

   private:
    CuaHep& c_;
  };

  // Callers waiting now.
  int dangCho();

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  // Guarded by mu_:
  int con_;              // places left
  int soCho_ = 0;        // callers waiting
  TrangThaiWG moiNhat_;  // the newest status of those waiting; none when soCho_ is 0
};

}  // namespace web
