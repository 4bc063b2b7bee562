// How long each outside tool may run before it is ended (CachChay::thoiHan):
// a hung tool must neither keep the page from opening nor pin a thread.
#pragma once

#include <chrono>

// "wg show <tunnel> dump", run on every dashboard load.
constexpr std::chrono::milliseconds kHanTrangThaiWG = std::chrono::seconds(10);

// Each step of applying, installing and removing: sc, wg syncconf,
// wireguard.exe, netsh, schtasks.
constexpr std::chrono::milliseconds kHanBuoc = std::chrono::seconds(60);
