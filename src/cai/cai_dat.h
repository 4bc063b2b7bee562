// Installing and removing the program as a Windows service.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/so_dang_ky.h"
#include "platform/loi.h"
#include "platform/moi_truong.h"
#include "platform/service_manager.h"
#include "wg/ap_dung.h"

// Everything below reaches the system through mt: its tools, its service
// manager, its files and its sleeps.

// Opens the firewall port (so's listen port), copies the program to its
// installed place (MoiTruong::duongDanCaiDat), creates or updates the service
// "REDEDO" to run that copy and starts it.
Loi caiDat(platform::MoiTruong& mt, const SoDangKy& so);

// Stops and removes the service, the scheduled task older versions made,
// wg's tunnel and the firewall rule. Every step is tried whatever the others
// did; what is not there is no failure. Each step that fails prints its line
// to standard error and logs it ("Go bo: ..."); then the error names what
// remains: "khong go bo het duoc ZEK VPN, con lai: dich vu REDEDO, tunnel
// 'rededo', ...".
Loi goBo(platform::MoiTruong& mt, DieuKhienWG& wg);

// Puts the running program at its installed place and gives that path
// (chepChuongTrinh to MoiTruong::duongDanCaiDat for the real install).
using DatChuongTrinh = std::function<KetQua<std::string>(const std::string& chuongTrinh)>;

// caiDat's steps for the record's listen port congLang, the program put in
// place by dat.
Loi caiDatVoi(platform::MoiTruong& mt, int64_t congLang, const DatChuongTrinh& dat);
// goBo's steps; goTunnel removes the tunnel tenTunnel where there is one
// (goTunnelNeuCo, for the record's tunnel or one named by a damaged file)
// and gives the line of its failure.
Loi goBoVoi(platform::MoiTruong& mt, const std::string& tenTunnel,
            const std::function<Loi()>& goTunnel);

// The wait between two checks of a stopping service, and their most.
constexpr std::chrono::milliseconds kNhipDung{250};
constexpr int kSoLanHoiDung = 40;

// Stops the opened service and waits (at most kSoLanHoiDung checks,
// kNhipDung apart, through mt's sleep) until it reports stopped. One that was
// not running (1062) is no error; a refused stop or a failed check gives the
// manager's error, and one still not stopped "van chua dung sau 10 giay".
Loi dungDichVu(platform::MoiTruong& mt, platform::DichVuMo& s);

// Runs the system tool `ten` (on Windows from the system folder, see
// CachChay::congCuHeThong) with its window hidden and at most kHanBuoc
// (wg/thoi_han.h); gives its standard output and error together, also when
// it fails (start error, "exit status N", or the time limit).
KetQua<std::string> chayAn(platform::MoiTruong& mt, const std::string& ten,
                           const std::vector<std::string>& tham);

// Copies the program to `dich` (its folder made when missing) through a
// temporary file beside it, replacing an older copy; an older copy that is
// still running is first moved aside to "<dich>.cu". Nothing is copied when
// the program already runs from `dich`. Gives `dich`.
KetQua<std::string> chepChuongTrinh(platform::MoiTruong& mt, const std::string& chuongTrinh,
                                    const std::string& dich);

// The service's command line: the executable's path, in double quotes when
// luonNgoac or when it holds a blank or a tab.
std::string dongLenhDichVu(const std::string& chuongTrinh, bool luonNgoac);
