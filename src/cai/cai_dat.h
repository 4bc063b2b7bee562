// Installing and removing the program as a Windows service.
#pragma once

#include <string>
#include <vector>

#include "platform/loi.h"
#include "platform/service_manager.h"
#include "wg/ap_dung.h"

// Opens the firewall port, copies the program to its installed place
// (platform::duongDanCaiDat), creates or updates the service "REDEDO" to run
// that copy and starts it.
Loi caiDat(DieuKhienWG& wg);

// Stops and removes the service, wg's tunnel and the firewall rule. Never
// fails.
Loi goBo(DieuKhienWG& wg);

// Stops the opened service and waits (at most 40 checks, 250 ms apart) until
// it reports stopped. Gives nothing: a service that will not stop is left to
// the caller's next step.
void dungDichVu(platform::DichVuMo& s);

// Runs the system tool `ten` (on Windows from the system folder, see
// CachChay::congCuHeThong) with its window hidden; gives its
// standard output and error together, also when it fails (start error, or
// "exit status N").
KetQua<std::string> chayAn(const std::string& ten, const std::vector<std::string>& tham);
