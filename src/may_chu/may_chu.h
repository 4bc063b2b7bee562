// The HTTP/1.1 server under the router: Beast on an Asio reactor of a few
// threads, each request's handler run on a worker of its own (see
// nhom_luong.h), so that a handler that waits on a WireGuard command never
// holds up reading, writing or other requests. Connections cost a socket and
// a small buffer while idle: no thread each. Every connection has deadlines,
// and their number is capped, so that slow or idle clients cannot use up the
// process's descriptors.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "may_chu/http.h"
#include "platform/loi.h"
#include "platform/moi_truong.h"

namespace web {

// Where the server listens when no address is stored.
inline constexpr const char* kDiaChiMacDinh = "127.0.0.1:8777";

// "host:port" split as a listener reads it: "" -> kDiaChiMacDinh;
// ":8777" -> every interface; "[::1]:8777" -> ::1. The port is a decimal
// number from 1 to 65535.
struct DiaChiNghe {
  std::string host;  // "" for every interface
  std::string cong;
};
KetQua<DiaChiNghe> tachDiaChi(const std::string& diaChi);

// The address as it is listened on: diaChi, or the default when it is empty.
std::string diaChiHieuLuc(const std::string& diaChi);

struct GioiHanMayChu {
  // A request's head must arrive whole within this, counted from its first
  // byte (from the connection's start for its first request); each read of a
  // body must bring something within it too.
  std::chrono::milliseconds dauYeuCau = std::chrono::seconds(30);
  // A kept-alive connection that sends nothing for this long is closed.
  std::chrono::milliseconds cho = std::chrono::minutes(2);
  // An answer is cut when the client takes none of it for this long; a slow
  // reader that keeps taking bytes is never cut.
  std::chrono::milliseconds ghi = std::chrono::minutes(5);
  // Open connections at most. Beyond it the connection that has waited
  // longest for a request is closed to make room; when every one is busy with
  // a request the new one is closed at once.
  size_t ketNoiToiDa = 1000;
};

// Tightens the limits by a setting "dau=MS,cho=MS,ghi=MS,ketnoi=N" (times in
// milliseconds); only values below the given ones are taken, so the setting can
// shorten a deadline or lower the cap, never lift one.
GioiHanMayChu thatChatGioiHan(GioiHanMayChu goc, const std::string& caiDat);

// Ends a server from another task. dung() may come before, while or after
// the server runs; every call after the first does nothing. Thread-safe.
class TinHieuDung {
 public:
  void dung();
  bool daDung() const;
  // Waits up to t for dung(); true when it has come.
  bool cho(std::chrono::milliseconds t) const;
  // f runs on dung(), at once when it has already come; it must not call
  // back into this. Only the server registers; boDangKy() removes it again,
  // after a running f has returned.
  void khiDung(std::function<void()> f);
  void boDangKy();

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool daDung_ = false;
  std::function<void()> khiDung_;
};

// A server bound to its address; it serves from phucVu() until stopped and
// closes everything when destroyed. Its log lines and the files it sends go
// through mt, which outlives it.
class MayChu {
 public:
  MayChu(platform::MoiTruong& mt, XuLy xuLy, const GioiHanMayChu& gioiHan);
  ~MayChu();  // closes every connection and waits for the running handlers
  MayChu(const MayChu&) = delete;
  MayChu& operator=(const MayChu&) = delete;

  // Binds and listens; the error when the address cannot be had.
  Loi nghe(const DiaChiNghe& diaChi);
  // Serves until dung fires (never when it is null). Call after nghe().
  void phucVu(TinHieuDung* dung);

 private:
  struct Trong;
  std::unique_ptr<Trong> trong_;
};

}  // namespace web
