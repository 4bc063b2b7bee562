// Installing and removing the program as a Windows service.
#pragma once

#include <string>
#include <vector>

#include "data/so_dang_ky.h"
#include "platform/loi.h"
#include "platform/service_manager.h"
#include "wg/ap_dung.h"

// Opens the firewall port (so's listen port), copies the program to its
// installed place (platform::duongDanCaiDat), creates or updates the service
// "REDEDO" to run that copy and starts it.
Loi caiDat(const SoDangKy& so, DieuKhienWG& wg);

// Stops and removes the service, wg's tunnel and the firewall rule. Never
// fails.
Loi goBo(DieuKhienWG& wg);

// Stops the opened service and waits (at most 40 checks, 250 ms apart) until
// it reports stopped. Gives nothing: a service that will not stop is left to
// the caller's next step.
void dungDichVu(platform::DichVuMo& s);

// Runs the system tool `ten` (on Windows from the system folder, see
// CachChay::congCuHeThong) with its window hidden and at most kHanBuoc
// (wg/thoi_han.h); gives its standard output and error together, also when
// it fails (start error, "exit status N", or the time limit).
KetQua<std::string> chayAn(const std::string& ten, const std::vector<std::string>& tham);
