// Where things are on this platform.
#pragma once

#include <string>

#include "platform/loi.h"

namespace platform {

// The path separator: '\\' on Windows, '/' elsewhere.
char kyTuPhanCach();

// a joined with b by the platform's separator (no separator doubled).
std::string noiDuongDan(const std::string& a, const std::string& b);

// Parent of the data folder: the environment variable "ProgramData", or when
// it is unset or empty "C:\ProgramData" on Windows and "/var/lib" elsewhere.
std::string thuMucProgramData();

// Full path of the running executable.
KetQua<std::string> duongDanChuongTrinh();

// Where the installed program lives, a folder only administrators may write
// to: "<ProgramFiles>\ZEK VPN\zekvpn.exe" on Windows, with the environment
// variable "ProgramFiles" or "C:\Program Files"; elsewhere
// "<ProgramFiles>/ZEK VPN/zekvpn", with "/opt" when the variable is unset.
std::string duongDanCaiDat();

// Whether two full paths name the same file as the platform compares names
// (on Windows without regard to case or the kind of slash).
bool cungDuongDan(const std::string& a, const std::string& b);

// The folder of the WireGuard tools (wireguard.exe, wg.exe): on Windows
// exactly "C:\Program Files\WireGuard"; elsewhere the environment variable
// ZEKVPN_WIREGUARD_DIR, or "/opt/WireGuard" when it is unset or empty.
std::string thuMucWireGuard();

}  // namespace platform
