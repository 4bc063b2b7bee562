#include "may_chu/nhom_luong.h"

#include <algorithm>
#include <system_error>

#include "platform/resources.h"

namespace web {
namespace {

// How long the pool waits without a new job before it trims the heap.
constexpr std::chrono::milliseconds kTraBoNhoSau{100};

}  // namespace

NhomLuong::NhomLuong(size_t giuLai, std::chrono::milliseconds choRanh)
    : giuLai_(giuLai), choRanh_(choRanh) {}

NhomLuong::~NhomLuong() {
  std::list<Tho> tatCa;
  {
    std::lock_guard<std::mutex> giu(mu_);
    dung_ = true;
    hang_.clear();
    for (Tho& t : tho_) t.cv.notify_one();
    tatCa.splice(tatCa.end(), tho_);
  }
  for (Tho& t : tatCa) t.luong.join();
}

void NhomLuong::giao(std::function<void()> viec) {
  donThoXong();
  std::lock_guard<std::mutex> giu(mu_);
  if (dung_) return;
  canTraBoNho_ = true;
  if (!ranh_.empty()) {
    Tho* t = ranh_.back();
    ranh_.pop_back();
    t->viec = std::move(viec);
    t->cv.notify_one();
    return;
  }
  tho_.emplace_back();
  Tho& moi = tho_.back();
  moi.viec = std::move(viec);
  try {
    moi.luong = std::thread([this, &moi] { chay(moi); });
  } catch (const std::system_error&) {
    // Out of threads: the job waits for the next free worker.
    hang_.push_back(std::move(moi.viec));
    tho_.pop_back();
  }
}

size_t NhomLuong::soSongKhongKhoa() const {
  return static_cast<size_t>(
      std::count_if(tho_.begin(), tho_.end(), [](const Tho& t) { return !t.xong; }));
}

size_t NhomLuong::soTho() const {
  std::lock_guard<std::mutex> giu(mu_);
  return soSongKhongKhoa();
}

size_t NhomLuong::soDangChay() const {
  std::lock_guard<std::mutex> giu(mu_);
  return soSongKhongKhoa() - ranh_.size();
}

// Takes the next job into tho.viec; false when the worker should end.
bool NhomLuong::choViecKhongKhoa(Tho& tho, std::unique_lock<std::mutex>& giu) {
  if (!hang_.empty()) {
    tho.viec = std::move(hang_.front());
    hang_.pop_front();
    return true;
  }
  ranh_.push_back(&tho);
  for (;;) {
    // Soon after the last job has ended, a free worker hands the heap's free
    // pages back: a burst of page loads over ten thousand clients leaves
    // megabytes of them between the blocks that live on. Not while a job
    // runs: it would take those pages again at once, each a page fault.
    const bool traSom = canTraBoNho_ && kTraBoNhoSau < choRanh_;
    tho.cv.wait_for(giu, traSom ? kTraBoNhoSau : choRanh_, [&] { return tho.viec || dung_; });
    if (tho.viec) return true;
    if (dung_) break;
    if (traSom) {
      if (canTraBoNho_ && ranh_.size() == soSongKhongKhoa()) {
        canTraBoNho_ = false;
        giu.unlock();
        platform::traBoNhoRanh();
        giu.lock();
      }
      continue;  // the quiet spell that ends a worker is counted afresh
    }
    if (soSongKhongKhoa() > giuLai_) {
      tho.xong = true;  // counted as gone from now on; joined by another
      break;
    }
    // One of the workers kept warm, after a quiet spell: the ended workers
    // are joined (their stacks freed) and the heap handed back.
    bool traBoNho = canTraBoNho_;
    canTraBoNho_ = false;
    giu.unlock();
    donThoXong();
    if (traBoNho) platform::traBoNhoRanh();
    giu.lock();
  }
  ranh_.erase(std::find(ranh_.begin(), ranh_.end(), &tho));
  return false;
}

void NhomLuong::chay(Tho& tho) {
  std::unique_lock<std::mutex> giu(mu_);
  for (;;) {
    if (!tho.viec && !choViecKhongKhoa(tho, giu)) break;
    std::function<void()> viec = std::move(tho.viec);
    tho.viec = nullptr;
    giu.unlock();
    viec();
    viec = nullptr;  // what the job held goes before the worker waits again
    giu.lock();
  }
  if (dung_) return;
  bool traBoNho = canTraBoNho_;
  canTraBoNho_ = false;
  giu.unlock();
  donThoXong();  // those that ended before it
  // Its heap cache is back in the shared heap now that its jobs are done.
  if (traBoNho) platform::traBoNhoRanh();
}

// Joins the workers that have ended by themselves (or are about to: join
// waits for that), never the calling one.
void NhomLuong::donThoXong() {
  std::list<Tho> xong;
  {
    std::lock_guard<std::mutex> giu(mu_);
    for (auto it = tho_.begin(); it != tho_.end();) {
      auto tiep = std::next(it);
      if (it->xong && it->luong.get_id() != std::this_thread::get_id()) {
        xong.splice(xong.end(), tho_, it);
      }
      it = tiep;
    }
  }
  for (Tho& t : xong) t.luong.join();
}

}  // namespace web
