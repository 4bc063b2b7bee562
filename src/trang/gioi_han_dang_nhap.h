// Login attempts per client address. After kSoLanMien failed logins in a row
// an address is refused for a wait that doubles with each further failure
// (1 s, 2 s, 4 s, ... at most a minute), whatever it sends; a successful login
// clears its count. The table holds at most a fixed number of addresses, so
// an attacker with many addresses cannot grow it without limit: the one least
// recently tried makes room for a new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace web {

class GioiHanDangNhap {
 public:
  static constexpr int kSoLanMien = 5;
  static constexpr int64_t kChoDauNs = 1000000000LL;
  static constexpr int64_t kChoToiDaNs = 60 * kChoDauNs;
  static constexpr size_t kSoDiaChiToiDa = 4096;

  // dongHo: a monotonic clock in nanoseconds.
  explicit GioiHanDangNhap(std::function<int64_t()> dongHo, size_t soDiaChiToiDa = kSoDiaChiToiDa);

  // Asks to check a login from this address. 0: go ahead; the attempt already
  // counts as a failure, so logins sent side by side cannot slip past the
  // limit, until thanhCong clears it. Otherwise the address is refused and
  // must wait this many nanoseconds.
  int64_t xinThu(const std::string& khoa);
  // The login just checked was right: the address starts again from zero.
  void thanhCong(const std::string& khoa);

  // Nanoseconds the address must wait before its next try (0: none).
  int64_t conCho(const std::string& khoa);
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
  void nhuongChoKhongKhoa();

  std::function<int64_t()> dongHo_;
  size_t toiDa_;
  std::mutex mu_;  // guards muc_
  std::map<std::string, Muc> muc_;
};

}  // namespace web
