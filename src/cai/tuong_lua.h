// The inbound firewall rule that cai-dat makes for WireGuard's UDP port,
// kept on the listen port ("cong_lang") when the settings change it.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "data/so_dang_ky.h"
#include "platform/loi.h"
#include "platform/moi_truong.h"

// Runs a system tool: its name, its arguments; its output, also on failure.
using ChayCongCu =
    std::function<KetQua<std::string>(const std::string&, const std::vector<std::string>&)>;

// netsh's arguments. The rule's name never changes with its port, so that
// every version finds (and removes) the same one.
std::vector<std::string> lenhXoaQuyTac();
std::vector<std::string> lenhXemQuyTac();  // fails when there is no rule
// The rule's name, as "show rule" prints it.
inline constexpr const char* kTenQuyTac = "ZEK VPN (WireGuard UDP 51820)";
std::vector<std::string> lenhThemQuyTac(int64_t cong);

// None for a UDP port of 1-65535; otherwise "cong N ngoai 1-65535".
Loi kiemTraCong(int64_t cong);

// Moves the rule, when there is one, to port `cong`: netsh "show rule" tells
// whether it exists (failing: there is none, which is no error, since only
// cai-dat makes it), then "set rule ... new localport=N". Errors: "doi cong
// tuong lua sang N loi: <error> - <output>".
Loi doiCongQuyTacVoi(int64_t cong, const ChayCongCu& chay);

// Keeps the rule on the registry's port after saves that change it. The web
// application owns one over the registry main owns; netsh runs through mt.
class TuongLuaTheoCong {
 public:
  TuongLuaTheoCong(platform::MoiTruong& mt, SoDangKy& so) : mt_(mt), so_(so) {}
  TuongLuaTheoCong(const TuongLuaTheoCong&) = delete;
  TuongLuaTheoCong& operator=(const TuongLuaTheoCong&) = delete;

  // doiCongQuyTacVoi with the system's netsh, for the port the record holds
  // when its turn comes: calls take turns, so the rule ends on the last port
  // saved. The caller must not hold the registry's lock.
  Loi doiCongTuongLua();

 private:
  platform::MoiTruong& mt_;
  SoDangKy& so_;
  std::mutex luot_;  // one netsh run at a time
};
