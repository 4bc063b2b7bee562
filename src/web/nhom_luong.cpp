/*
 * Each job reaches a worker by one of two paths, both under mu_: the slot of a waiting worker, or
 * hang_ when none waits; since a worker looks in hang_ before it joins ranh_, no job queues beside
 * a free one.
 */
#include "web/nhom_luong.h"

namespace web {

NhomLuong::NhomLuong(size_t soLuong) {
  for (size_t i = 0; i < soLuong; ++i) {
    tho_.push_back(std::make_unique<Tho>());
    Tho* t = tho_.back().get();
    luong_.emplace_back([this, t] { chay(*t); });
  }
}

NhomLuong::~NhomLuong() {
  {
    std::lock_guard<std::mutex> khoa(mu_);
    dung_ = true;
    for (auto& t : tho_) t->cv.notify_one();
  }
  for (std::thread& l : luong_) l.join();
}

void NhomLuong::giao(std::function<void()> viec) {
  std::lock_guard<std::mutex> khoa(mu_);
  if (ranh_.empty()) {
    hang_.push_back(std::move(viec));
    return;
  }
  Tho* t = ranh_.back();
  ranh_.pop_back();
  t->viec = std::move(viec);
  t->cv.notify_one();
}

void NhomLuong::chay(Tho& tho) {
  for (;;) {
    std::function<void()> viec;
    {
      std::unique_lock<std::mutex> khoa(mu_);
      if (!hang_.empty()) {
        viec = std::move(hang_.front());
        hang_.pop_front();
      } else {
        ranh_.push_back(&tho);
        // giao has already taken this worker off ranh_ when it wakes with a job.
        tho.cv.wait(khoa, [&] { return tho.viec || dung_; });
        if (!tho.viec) return;  // stopping
        viec = std::move(tho.viec);
        tho.viec = nullptr;
      }
    }
    viec();
  }
}

}  // namespace web
