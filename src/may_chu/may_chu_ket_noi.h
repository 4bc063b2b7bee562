// One client connection: reads a request under its deadlines, runs the
// handler on a worker, writes the answer while the client takes it, and then
// waits for the next request or closes. All of it on the connection's strand
// except the handler.
#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "may_chu/file_beast.h"
#include "may_chu/may_chu.h"
#include "may_chu/may_chu_tra_loi.h"
#include "may_chu/nhom_luong.h"

namespace web {

class KetNoi;

// The open connections, oldest first, so that the cap can be kept.
// Thread-safe.
class SoKetNoi {
  struct Muc {
    std::weak_ptr<KetNoi> yeu;
    KetNoi* ketNoi;  // valid while listed
  };

 public:
  using ViTri = std::list<Muc>::iterator;
  ViTri them(const std::shared_ptr<KetNoi>& k);
  void bo(ViTri viTri);
  size_t dem() const;
  // Closes the connection that has waited longest for a request; false when
  // every one is busy with a request.
  bool duoiMot();
  // Closes every listed connection's socket; only while no network thread
  // runs.
  void dongHet();

 private:
  mutable std::mutex mu_;
  std::list<Muc> ds_;
};

// What every connection of one server shares; it outlives them all.
struct MoiTruongKetNoi {
  platform::MoiTruong* heThong = nullptr;  // the system seam; not owned
  XuLy xuLy;
  GioiHanMayChu gioiHan;
  NhomLuong* nhom = nullptr;
  SoKetNoi soKetNoi;
};

class KetNoi : public std::enable_shared_from_this<KetNoi> {
 public:
  KetNoi(boost::asio::ip::tcp::socket socket, MoiTruongKetNoi& mt);
  ~KetNoi();
  KetNoi(const KetNoi&) = delete;
  KetNoi& operator=(const KetNoi&) = delete;

  // Registers the connection and starts reading its first request.
  void batDau();
  // Since when it waits for a request (steady clock, ns); -1 while a request
  // is read to its end, handled or answered, or once it is being closed.
  int64_t choTu() const { return choTu_.load(); }
  // Closes it on its strand if it still waits for a request then, else after
  // its answer. False when it was not waiting or was already chosen.
  bool duoi();
  // Takes it out of the choice; false when it was not in it.
  bool boChon();
  // Closes the socket (strand, or no network thread running).
  void dong();

 private:
  using Req = boost::beast::http::request<boost::beast::http::string_body>;
  void docYeuCau();
  void docTiep();
  void choByteDau();
  void daDocMot(boost::beast::error_code ec);
  void daDoc(boost::beast::error_code ec);
  void chayXuLy(Req& req, YeuCau& yc);
  void gui(const std::shared_ptr<CauTraLoi>& ra);
  template <class Body>
  void ghi(const std::shared_ptr<CauTraLoi>& ra, boost::beast::http::response<Body>& msg);
  template <class Sr>
  void ghiTiep(const std::shared_ptr<CauTraLoi>& ra, const std::shared_ptr<Sr>& sr);
  void daGui(const std::shared_ptr<CauTraLoi>& ra, boost::beast::error_code ec);

  boost::beast::tcp_stream luong_;
  boost::beast::flat_buffer dem_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  MoiTruongKetNoi& mt_;
  std::optional<SoKetNoi::ViTri> viTri_;
  std::atomic<int64_t> choTu_{-1};
  std::atomic<bool> biDuoi_{false};
  bool dangCho_ = false;  // reading a request (strand only)
  bool dauTien_ = true;   // its first request: the head's deadline runs from the start
  bool daDatHanDau_ = false;
};

}  // namespace web
