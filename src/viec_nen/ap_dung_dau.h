// The first apply of a server course, on a task of its own beside the web
// server, so that a WireGuard tool that hangs never keeps the page from
// opening. Built just before the server starts and ended with it.
#pragma once

#include <functional>
#include <thread>

#include "platform/loi.h"
#include "wg/ap_dung.h"

namespace viec_nen {

class ApDungDau {
 public:
  using ApDung = std::function<Loi()>;
  using BaoLoi = std::function<void(const Loi&)>;

  // Marks wg's first apply as running (before returning, so no page load
  // misses the mark), then runs apDung on the object's task; once it ends the
  // mark is cleared and a failure handed to baoLoi, on that task. wg outlives
  // the object.
  ApDungDau(DieuKhienWG& wg, ApDung apDung, BaoLoi baoLoi);
  // wg.apDung() as the apply.
  ApDungDau(DieuKhienWG& wg, BaoLoi baoLoi);
  // Waits for the apply to end.
  ~ApDungDau();
  ApDungDau(const ApDungDau&) = delete;
  ApDungDau& operator=(const ApDungDau&) = delete;

 private:
  std::thread luong_;
};

}  // namespace viec_nen
