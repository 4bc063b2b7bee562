// Running under the Service Control Manager: the control loop, its
// background task and the log file.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/so_dang_ky.h"
#include "dich_vu/nhat_ky_file.h"
#include "may_chu/may_chu.h"
#include "platform/files.h"
#include "platform/loi.h"
#include "platform/service_host.h"
#include "viec_nen/lay_mau.h"
#include "viec_nen/quet_het_han.h"
#include "wg/ap_dung.h"

// What the shipped program keeps at its defaults and a test host may shorten.
struct TuyChonChay {
  web::GioiHanMayChu gioiHan;                                  // the web server's deadlines and cap
  std::chrono::milliseconds chuKyQuet = viec_nen::kChuKyQuet;  // between expiry sweeps
  std::chrono::milliseconds chuKyLayMau = viec_nen::kChuKyLayMau;  // between history samples
};

// True when the process was started by the Service Control Manager as a
// service (and the test itself did not fail).
bool laDichVu();

// Runs the service "REDEDO" until the manager stops it, its background work
// over mt, so and wg. A dispatcher failure is logged ("Dich vu loi:") and nothing
// else. False when background work outlived the stop: the caller must then
// leave without tearing down what that work still uses (mt, so and wg).

bool chayDichVu(platform::MoiTruong& mt, SoDangKy& so, DieuKhienWG& wg,
                const TuyChonChay& tuyChon = {});

// A service start that cannot go on (the data folder could not be taken
// over): connects to the manager only to report the service stopped with
// the service-specific code 1, so that the start fails at once with a code
// the manager keeps (and Windows writes to its System event log) rather than
// after the manager's timeout. The reason is written nowhere: the service's
// only log lies in the folder that could not be taken over.
void baoKhongKhoiDongDuoc();

// The work started beside the control loop: serve the web page until
// stopped, trying its address again until it can be had (after 60 s the
// default address instead), with the first apply (marked on wg, see
// viec_nen/ap_dung_dau.h) and the expiry sweep running beside it. Each step's
// failure is logged; the task never ends the service, and ends itself once
// the apply has ended too.
struct CongViecNen {
  std::function<Loi()> apDung;
  std::function<Loi(web::TinHieuDung&)> web;
};
CongViecNen congViecNenThat(platform::MoiTruong& mt, SoDangKy& so, DieuKhienWG& wg,
                            const TuyChonChay& tuyChon = {});
void chayNen(platform::MoiTruong& mt, const CongViecNen& viec, DieuKhienWG& wg,
             web::TinHieuDung& dung);

// The service's handler. The background work is passed in and runs on a task
// of its own. On stop it is told to end and
// waited for, at most choNen; work that takes longer is left running. While
// it runs, mt's log goes to the service's log file (moNhatKy).
class dichVu : public platform::XuLyDichVu {
 public:
  using Nen = std::function<void(web::TinHieuDung&)>;
  dichVu(platform::MoiTruong& mt, Nen nen,
         std::chrono::milliseconds choNen = std::chrono::seconds(5))
      : mt_(mt), nen_(std::move(nen)), choNen_(choNen) {}
  platform::KetQuaThucThi Execute(const std::vector<std::string>& thamSo,
                                  platform::LuongYeuCau& yeuCau,
                                  platform::NoiBaoTrangThai& tinh) override;
  // True after Execute when the background work had not ended in time.
  bool nenConChay() const { return nenConChay_; }

 private:
  platform::MoiTruong& mt_;
  Nen nen_;
  std::chrono::milliseconds choNen_;
  bool nenConChay_ = false;
};

// The log file "nhat_ky.txt" in the data folder (see FileNhatKy: above 5 MiB
// it becomes "nhat_ky.txt.cu"). Null when it cannot be opened.
std::unique_ptr<FileNhatKy> moNhatKy(platform::MoiTruong& mt);
