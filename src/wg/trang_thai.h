// The live state of the tunnel's peers, read from "wg.exe show <tunnel> dump".
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wg/bang_trang_thai.h"
#include "wg/thoi_han.h"

struct TrangThaiWG {
  BangTrangThai peers;    // empty when dangChay is false
  bool dangChay = false;  // wg.exe is present and the dump command succeeded
  uint64_t lan = 0;       // the dump command's run: a later run, a larger number; 0: none ran
};

// DieuKhienWG::trangThaiWG (wg/ap_dung.h) runs the dump, or shares the one
// already running, parsed once for all who share it; it holds the registry's
// lock only to read the tunnel name. A dump that has not ended after its time
// limit (kHanTrangThaiWG unless told) is ended and counts as failed (dangChay
// false).

// The peers of a dump text, read whole (BangTrangThai::tuDump reads them as
// asked). The first line (the interface, with the server's private key) is
// skipped and never kept. Lines of fewer than 7 tab-separated
// fields are skipped; an endpoint of "(none)" reads as ""; a number that is not a decimal integer
// reads as 0, one beyond 64 bits as the nearest limit; a repeated key replaces the earlier.
BangTrangThai docDump(const std::string& dump);
