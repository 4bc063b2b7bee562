// The workers that run the request handlers. A free worker that finished
// last is the first to take the next job, so under light load the same one or
// two threads do all the work: the C library keeps a heap per thread, and
// handing jobs round the whole pool would make every worker's heap grow to
// the size of a dashboard page. Under load every worker takes part.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace web {

class NhomLuong {
 public:
  explicit NhomLuong(size_t soLuong);
  ~NhomLuong();  // lets the running jobs finish; queued ones are dropped
  NhomLuong(const NhomLuong&) = delete;
  NhomLuong& operator=(const NhomLuong&) = delete;

  // Runs viec on a worker, at once when one is free, else when one frees up.
  void giao(std::function<void()> viec);

 private:
  struct Tho {
    std::condition_variable cv;
    std::function<void()> viec;  // handed over directly while it waits
  };
  void chay(Tho& tho);

  std::mutex mu_;
  std::vector<Tho*> ranh_;  // free workers, the one that waited least last
  std::deque<std::function<void()>> hang_;
  bool dung_ = false;
  std::vector<std::unique_ptr<Tho>> tho_;
  std::vector<std::thread> luong_;
};

}  // namespace web
