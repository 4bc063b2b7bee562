// The live state of the tunnel's peers, read from "wg.exe show <tunnel> dump".
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "wg/thoi_han.h"

struct TrangThaiPeer {
  int64_t BatTay = 0;    // last handshake, Unix seconds; 0: never
  int64_t Nhan = 0;      // bytes received from the peer
  int64_t Gui = 0;       // bytes sent to the peer
  std::string DiemCuoi;  // the address it last connected from; "" when none
};

// Peers by public key, exactly as WireGuard prints it.
using BangTrangThai = std::map<std::string, TrangThaiPeer>;

struct TrangThaiWG {
  BangTrangThai peers;    // empty when dangChay is false
  bool dangChay = false;  // wg.exe is present and the dump command succeeded
};

// DieuKhienWG::trangThaiWG (wg/ap_dung.h) runs the dump, or shares the one
// already running; it holds the registry's lock only to read the tunnel name.
// The result belongs to the caller. A dump that has not ended after its time
// limit (kHanTrangThaiWG unless told) is ended and counts as failed (dangChay
// false).

// The peers of a dump text. The first line (the interface, with the server's
// private key) is skipped and never kept. Lines of fewer than 7 tab-separated
// fields are skipped; an endpoint of "(none)" reads as ""; a number that is not a decimal integer
// reads as 0, one beyond 64 bits as the nearest limit; a repeated key replaces the earlier.
BangTrangThai docDump(const std::string& dump);
