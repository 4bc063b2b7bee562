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

#include "wg/thoi_han.h"

struct TrangThaiPeer {
  int64_t BatTay = 0;    // last handshake, Unix seconds; 0: never
  int64_t Nhan = 0;      // bytes received from the peer
  int64_t Gui = 0;       // bytes sent to the peer
  std::string DiemCuoi;  // the address it last connected from; "" when none
};

// Peers by public key, exactly as WireGuard prints it, in key order: a map's
// reading interface over one sorted array. Copies share the array, so the
// page loads that share one dump share one table; a change through
// operator[] copies it first when it is shared. Reading one table from
// several threads is safe; changing it is not.
class BangTrangThai {
 public:
  using value_type = std::pair<std::string, TrangThaiPeer>;
  using const_iterator = std::vector<value_type>::const_iterator;
  using iterator = const_iterator;

  BangTrangThai() = default;
  BangTrangThai(std::initializer_list<value_type> muc);
  // Entries in any order; of a repeated key the last one stays.
  explicit BangTrangThai(std::vector<value_type> muc);

  const_iterator begin() const;
  const_iterator end() const;
  size_t size() const { return dl_ ? dl_->muc.size() : 0; }
  bool empty() const { return size() == 0; }
  const_iterator find(std::string_view khoa) const;
  size_t count(std::string_view khoa) const { return find(khoa) == end() ? 0 : 1; }
  // The peer of khoa; std::out_of_range when there is none, as std::map.
  const TrangThaiPeer& at(std::string_view khoa) const;
  // The peer of khoa, added when missing (for building a table by hand).
  TrangThaiPeer& operator[](const std::string& khoa);

 private:
  // The entries sorted by key, keys unique, and beside each its key's first
  // eight bytes as a number that sorts as the key does: a search compares
  // numbers, not 44-character keys.
  struct DuLieu {
    std::vector<value_type> muc;
    std::vector<uint64_t> dau;
  };
  std::shared_ptr<DuLieu> dl_;
};

// The first eight bytes of khoa (zeros past its end), big-endian: a < b
// whenever dauKhoa(a) < dauKhoa(b).
uint64_t dauKhoa(std::string_view khoa);

struct TrangThaiWG {
  BangTrangThai peers;    // empty when dangChay is false
  bool dangChay = false;  // wg.exe is present and the dump command succeeded
};

// DieuKhienWG::trangThaiWG (wg/ap_dung.h) runs the dump, or shares the one
// already running, parsed once for all who share it; it holds the registry's
// lock only to read the tunnel name. A dump that has not ended after its time
// limit (kHanTrangThaiWG unless told) is ended and counts as failed (dangChay
// false).

// The peers of a dump text. The first line (the interface, with the server's
// private key) is skipped and never kept. Lines of fewer than 7 tab-separated
// fields are skipped; an endpoint of "(none)" reads as ""; a number that is not a decimal integer
// reads as 0, one beyond 64 bits as the nearest limit; a repeated key replaces the earlier.
BangTrangThai docDump(const std::string& dump);
