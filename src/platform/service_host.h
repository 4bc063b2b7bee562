// The service side of the service manager: telling whether this process was
// started as a service, and the dispatcher that connects it, passes control
// requests in and status reports out, and makes the final stopped report.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/loi.h"
#include "platform/service_manager.h"

namespace platform {

// One control request with the status last reported when it arrived.
struct YeuCauDieuKhien {
  uint32_t lenh = 0;
  TrangThaiDichVu hienTai;
};

// The stream of control requests. The platform's dispatcher thread sends,
// the handler's task receives; thread-safe.
class LuongYeuCau {
 public:
  // Ignored once the stream is closed.
  void gui(const YeuCauDieuKhien& y) {
    std::lock_guard<std::mutex> k(mu_);
    if (dong_) return;
    hang_.push_back(y);
    cv_.notify_one();
  }
  void dong() {
    std::lock_guard<std::mutex> k(mu_);
    dong_ = true;
    cv_.notify_all();
  }
  // Waits for the next request; false once the stream is closed and drained.
  bool nhan(YeuCauDieuKhien* ra) {
    std::unique_lock<std::mutex> k(mu_);
    cv_.wait(k, [this] { return dong_ || !hang_.empty(); });
    if (hang_.empty()) return false;
    *ra = hang_.front();
    hang_.pop_front();
    return true;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<YeuCauDieuKhien> hang_;
  bool dong_ = false;
};

// Takes status reports; the platform passes them on to the manager.
class NoiBaoTrangThai {
 public:
  virtual ~NoiBaoTrangThai() = default;
  virtual void bao(const TrangThaiDichVu& t) = 0;
};

struct KetQuaThucThi {
  bool maRieng = false;  // maThoat is a service-specific code
  uint32_t maThoat = 0;
};

class XuLyDichVu {
 public:
  virtual ~XuLyDichVu() = default;
  // Runs the service; returning means it has stopped.
  virtual KetQuaThucThi Execute(const std::vector<std::string>& thamSo, LuongYeuCau& yeuCau,
                                NoiBaoTrangThai& tinh) = 0;
};

// Whether the process was started by the service manager (on Windows: its
// parent process is "services.exe").
KetQua<bool> laTienTrinhDichVu();

// Connects to the manager as the own-process service `ten` and runs
// xuLy.Execute on a task of its own; after it returns, reports stopped with
// its exit code. Returns when the service has stopped, or the error when the
// process could not be connected.
//
// The one exception to "no mutable state at namespace scope" on this side: the
// system calls ServiceMain without a context argument, so on Windows the
// session (name, handler, status, request stream) lives in one function-local
// static that ServiceMain finds. One service per process, as the manager runs
// an own-process service.
Loi chayBoDieuPhoi(const std::string& ten, XuLyDichVu& xuLy);

}  // namespace platform
