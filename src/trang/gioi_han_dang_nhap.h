// Login attempts per key (a client address, a user name, a device). After
// kSoLanMien failed logins in a row a key is refused for a wait that doubles
// with each further failure (1 s, 2 s, 4 s, ... at most a minute), whatever it
// sends; a successful login clears its count. An attempt may count against
// several keys at once: it is refused while any of them waits. The table holds
// at most a fixed number of keys, so an attacker with many addresses or names
// cannot grow it without limit: the one least recently tried makes room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/moi_truong.h"

namespace web {

class GioiHanDangNhap {
 public:
  static constexpr int kSoLanMien = 5;
  static constexpr int64_t kChoDauNs = 1000000000LL;
  static constexpr int64_t kChoToiDaNs = 60 * kChoDauNs;
  static constexpr size_t kSoDiaChiToiDa = 4096;

  // Instants on mt's monotonic clock; mt outlives the object.
  explicit GioiHanDangNhap(platform::MoiTruong& mt, size_t soDiaChiToiDa = kSoDiaChiToiDa);

  // Asks to check a login from this address. 0: go ahead; the attempt already
  // counts as a failure, so logins sent side by side cannot slip past the
  // limit, until thanhCong clears it. Otherwise the address is refused and
  // must wait this many nanoseconds.
  int64_t xinThu(const std::string& khoa);
  // The same for an attempt that counts against every key of cac: refused
  // (the longest wait, nothing counted) while any of them waits, else counted
  // against each.
  int64_t xinThu(const std::vector<std::string>& cac);
  // The login just checked was right: the keys start again from zero.
  void thanhCong(const std::string& khoa);
  void thanhCong(const std::vector<std::string>& cac);

  // Nanoseconds the key must wait before its next try (0: none); for several,
  // the longest.
  int64_t conCho(const std::string& khoa);
  int64_t conCho(const std::vector<std::string>& cac);
  // Failures in a row recorded for the address.
  int soLanSai(const std::string& khoa);
  size_t soDiaChi();
  void xoaHet();

  // The wait after n failures in a row.
  static int64_t thoiGianCho(int n);

 private:
  struct Muc {
    int soLanSai = 0;
    int64_t choDen = 0;   // refused until this instant
    int64_t lanCuoi = 0;  // the last attempt, for eviction
  };
  // Drops the key tried least recently, never one of giu.
  void nhuongChoKhongKhoa(const std::vector<std::string>& giu);

  platform::MoiTruong& mt_;
  size_t toiDa_;
  std::mutex mu_;  // guards muc_
  std::map<std::string, Muc> muc_;
};

}  // namespace web
