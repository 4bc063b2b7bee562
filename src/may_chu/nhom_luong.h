// The workers that run the request handlers. A job never waits for a worker:
// when every worker is busy (a handler may wait long on a WireGuard command)
// a new one is started for it, and a worker idle for a while ends, down to a
// few kept warm. A free worker that finished last is the first to take the
// next job, so under light load the same one or two threads do all the work
// and few heaps and stacks stay touched. After the pool has been idle, the
// heap's free pages go back to the system.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace web {

class NhomLuong {
 public:
  // giuLai workers stay however long they idle; the others end after choRanh
  // without a job.
  explicit NhomLuong(size_t giuLai,
                     std::chrono::milliseconds choRanh = std::chrono::seconds(10));
  ~NhomLuong();  // waits for the running jobs; queued ones are dropped
  NhomLuong(const NhomLuong&) = delete;
  NhomLuong& operator=(const NhomLuong&) = delete;

  // Runs viec on a free worker, else on a new one. Only when no thread can be
  // started does it wait for the next worker that frees up.
  void giao(std::function<void()> viec);

  // Workers alive now, and how many of them run a job.
  size_t soTho() const;
  size_t soDangChay() const;

 private:
  struct Tho {
    std::condition_variable cv;
    std::function<void()> viec;  // handed over directly while it waits
    std::thread luong;
    bool xong = false;  // its thread is leaving chay(): join it
  };
  void chay(Tho& tho);
  size_t soSongKhongKhoa() const;
  bool choViecKhongKhoa(Tho& tho, std::unique_lock<std::mutex>& giu);
  void donThoXong();

  const size_t giuLai_;
  const std::chrono::milliseconds choRanh_;
  mutable std::mutex mu_;
  std::vector<Tho*> ranh_;  // free workers, the one that waited least last
  std::deque<std::function<void()>> hang_;
  std::list<Tho> tho_;
  bool dung_ = false;
  bool canTraBoNho_ = false;  // a job ran since the heap was last trimmed
};

}  // namespace web
