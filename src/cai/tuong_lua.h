// The inbound firewall rule that cai-dat makes for WireGuard's UDP port,
// kept on the listen port ("cong_lang") when the settings change it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/loi.h"

// Runs a system tool: its name, its arguments; its output, also on failure.
using ChayCongCu =
    std::function<KetQua<std::string>(const std::string&, const std::vector<std::string>&)>;

// netsh's arguments. The rule's name never changes with its port, so that
// every version finds (and removes) the same one.
std::vector<std::string> lenhXoaQuyTac();
std::vector<std::string> lenhThemQuyTac(int64_t cong);

// None for a UDP port of 1-65535; otherwise "cong N ngoai 1-65535".
Loi kiemTraCong(int64_t cong);

// Moves the rule, when there is one, to port `cong`: netsh "show rule" tells
// whether it exists (failing: there is none, which is no error, since only
// cai-dat makes it), then "set rule ... new localport=N". Errors: "doi cong
// tuong lua sang N loi: <error> - <output>".
Loi doiCongQuyTacVoi(int64_t cong, const ChayCongCu& chay);

// The same with the system's netsh, for the port the record holds when it
// runs: saves that change the port take turns, so the rule ends on the last
// one. The caller must not hold cfg.mu.
Loi doiCongTuongLua();
