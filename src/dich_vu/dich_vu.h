// Running under the Service Control Manager: the control loop, its
// background task and the log file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/loi.h"
#include "platform/service_host.h"

// True when the process was started by the Service Control Manager as a
// service (and the test itself did not fail).
bool laDichVu();

// Runs the service "REDEDO" until the manager stops it. A dispatcher failure
// is logged ("Dich vu loi:") and nothing else.
void chayDichVu();

// The work started beside the control loop: apply once, then serve the web
// page. Each step's failure is logged; the task never ends the service.
struct CongViecNen {
  std::function<Loi()> apDung;
  std::function<Loi()> web;
};
CongViecNen congViecNenThat();
void chayNen(const CongViecNen& viec);

// The service's handler. The background work is passed in (the real one by
// default) and runs on a detached task: nothing stops it, the process exits.
class dichVu : public platform::XuLyDichVu {
 public:
  explicit dichVu(std::function<void()> nen = [] { chayNen(congViecNenThat()); })
      : nen_(std::move(nen)) {}
  platform::KetQuaThucThi Execute(const std::vector<std::string>& thamSo,
                                  platform::LuongYeuCau& yeuCau,
                                  platform::NoiBaoTrangThai& tinh) override;

 private:
  std::function<void()> nen_;
};

// The log file "nhat_ky.txt" in the data folder, opened for appending (0640),
// after moving a file above 5 MiB to "nhat_ky.txt.cu". Null when it cannot be
// opened.
std::unique_ptr<platform::FileGhiNoi> moNhatKy();
