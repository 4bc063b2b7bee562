#include "may_chu/may_chu_ket_noi.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <exception>

#include "platform/nhat_ky.h"

namespace web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// What one read of a waiting connection takes at most.
constexpr size_t kByteDoc = 4096;

int64_t bayGioNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The two ends of the connection, for the login limit and the Host check.
// Read on the strand: a stop may close the socket while a handler runs.
void ghiHaiDau(const asio::ip::tcp::socket& s, YeuCau& yc) {
  beast::error_code ec;
  asio::ip::tcp::endpoint xa = s.remote_endpoint(ec);
  if (!ec) yc.diaChiKhach = xa.address().to_string();
  asio::ip::tcp::endpoint gan = s.local_endpoint(ec);
  if (!ec) {
    yc.diaChiMay = gan.address().to_string();
    yc.congMay = gan.port();
  }
}

}  // namespace

SoKetNoi::ViTri SoKetNoi::them(const std::shared_ptr<KetNoi>& k) {
  std::lock_guard<std::mutex> giu(mu_);
  return ds_.insert(ds_.end(), {k, k.get()});
}

void SoKetNoi::bo(ViTri viTri) {
  std::lock_guard<std::mutex> giu(mu_);
  ds_.erase(viTri);
}

size_t SoKetNoi::dem() const {
  std::lock_guard<std::mutex> giu(mu_);
  return ds_.size();
}

// A connection whose last owner lets go runs its destructor, which takes the
// lock: no owner may be dropped while it is held. A listed connection is
// alive under the lock (its destructor waits for it to leave the list).
bool SoKetNoi::duoiMot() {
  for (int lan = 0; lan < 3; ++lan) {
    std::shared_ptr<KetNoi> chon;
    {
      std::lock_guard<std::mutex> giu(mu_);
      const Muc* cuNhat = nullptr;
      int64_t tu = 0;
      for (const Muc& m : ds_) {
        int64_t t = m.ketNoi->choTu();
        if (t >= 0 && (cuNhat == nullptr || t < tu)) {
          cuNhat = &m;
          tu = t;
        }
      }
      if (cuNhat == nullptr) return false;
      chon = cuNhat->yeu.lock();
      if (!chon) cuNhat->ketNoi->boChon();
    }
    if (chon && chon->duoi()) return true;
  }
  return false;
}

void SoKetNoi::dongHet() {
  std::lock_guard<std::mutex> giu(mu_);
  for (Muc& m : ds_) m.ketNoi->dong();
}

KetNoi::KetNoi(asio::ip::tcp::socket socket, MoiTruongKetNoi& mt)
    : luong_(std::move(socket)), mt_(mt) {}

KetNoi::~KetNoi() {
  if (viTri_) mt_.soKetNoi.bo(*viTri_);
}

void KetNoi::batDau() {
  viTri_ = mt_.soKetNoi.them(shared_from_this());
  choTu_ = bayGioNs();
  asio::dispatch(luong_.get_executor(), [self = shared_from_this()] { self->docYeuCau(); });
}

bool KetNoi::duoi() {
  if (!boChon()) return false;
  biDuoi_ = true;
  asio::post(luong_.get_executor(), [self = shared_from_this()] {
    if (self->dangCho_) self->dong();
  });
  return true;
}

bool KetNoi::boChon() { return choTu_.exchange(-1) >= 0; }

void KetNoi::docYeuCau() {
  parser_.emplace();  // Beast's default limits: 8 KiB of headers, 1 MiB of body
  daDatHanDau_ = false;
  dangCho_ = true;
  if (!biDuoi_) choTu_ = bayGioNs();
  docTiep();
}

// Each read runs under the deadline of the request's stage: waiting for its
// first byte, receiving its head, or its body.
void KetNoi::docTiep() {
  const GioiHanMayChu& gh = mt_.gioiHan;
  if (parser_->is_header_done()) {
    luong_.expires_after(gh.dauYeuCau);
  } else if (parser_->got_some() || dem_.size() > 0) {
    if (!daDatHanDau_) luong_.expires_after(gh.dauYeuCau);
    daDatHanDau_ = true;
  } else {
    choByteDau();
    return;
  }
  http::async_read_some(
      luong_, dem_, *parser_,
      [self = shared_from_this()](beast::error_code ec, size_t) { self->daDocMot(ec); });
}

// The wait for a request's first byte is read apart: Beast's read goes on
// until the head is whole, so the idle deadline would cover the head too. A
// first request's head deadline runs from the connection's start.
void KetNoi::choByteDau() {
  const GioiHanMayChu& gh = mt_.gioiHan;
  luong_.expires_after(dauTien_ ? gh.dauYeuCau : gh.cho);
  daDatHanDau_ = dauTien_;
  luong_.async_read_some(dem_.prepare(kByteDoc),
                         [self = shared_from_this()](beast::error_code ec, size_t n) {
                           self->dem_.commit(n);
                           if (ec) {
                             self->daDoc(ec);
                           } else {
                             self->docTiep();
                           }
                         });
}

void KetNoi::daDocMot(beast::error_code ec) {
  if (ec || parser_->is_done()) {
    daDoc(ec);
  } else {
    docTiep();
  }
}

void KetNoi::daDoc(beast::error_code ec) {
  dangCho_ = false;
  if (ec == http::error::body_limit || ec == http::error::header_limit) {
    choTu_ = -1;
    auto ra = std::make_shared<CauTraLoi>();
    traLoiDonGian(*ra,
                  ec == http::error::body_limit ? http::status::payload_too_large
                                                : http::status::request_header_fields_too_large,
                  ec == http::error::body_limit ? "413 Request Entity Too Large\n"
                                                : "431 Request Header Fields Too Large\n",
                  11);
    gui(ra);
    return;
  }
  if (ec) {
    dong();  // gone, timed out, or not HTTP
    return;
  }
  choTu_ = -1;
  dauTien_ = false;
  luong_.expires_never();  // the handler may take long; the answer has its own deadline
  auto req = std::make_shared<Req>(parser_->release());
  parser_.reset();
  auto yc = std::make_shared<YeuCau>();
  ghiHaiDau(luong_.socket(), *yc);
  mt_.nhom->giao([self = shared_from_this(), req, yc] { self->chayXuLy(*req, *yc); });
}

// On a worker: runs the handler, then hands the answer back to the socket.
void KetNoi::chayXuLy(Req& req, YeuCau& yc) {
  auto ra = std::make_shared<CauTraLoi>();
  if (!taoYeuCau(req, yc)) {
    traLoiDonGian(*ra, http::status::bad_request, "400 Bad Request\n", req.version());
  } else {
    TraLoi w;
    try {
      mt_.xuLy(yc, w);
    } catch (const std::exception& e) {
      mt_.heThong->ghiNhatKy({"web:", "xu ly " + yc.duongDan, "loi:", e.what()});
      asio::post(luong_.get_executor(), [self = shared_from_this()] { self->dong(); });
      return;
    }
    try {
      taoCauTraLoi(*mt_.heThong, w, yc.phuongThuc == "HEAD", req.keep_alive(), req.version(), *ra);
    } catch (const std::exception& e) {
      // A header past what Beast can hold: this answer fails, not the server.
      mt_.heThong->ghiNhatKy({"web:", "tra loi " + yc.duongDan, "loi:", e.what()});
      *ra = CauTraLoi();
      traLoiDonGian(*ra, http::status::internal_server_error, "500 Internal Server Error\n",
                    req.version());
    }
  }
  asio::post(luong_.get_executor(), [self = shared_from_this(), ra] { self->gui(ra); });
}

void KetNoi::gui(const std::shared_ptr<CauTraLoi>& ra) {
  if (ra->vanBan) {
    ghi(ra, *ra->vanBan);
  } else if (ra->file) {
    ghi(ra, *ra->file);
  } else {
    ghi(ra, *ra->rong);
  }
}

template <class Body>
void KetNoi::ghi(const std::shared_ptr<CauTraLoi>& ra, http::response<Body>& msg) {
  ghiTiep(ra, std::make_shared<http::response_serializer<Body>>(msg));
}

// A piece at a time, each under the write deadline: a reader that keeps
// taking bytes keeps the answer going however long it takes.
template <class Sr>
void KetNoi::ghiTiep(const std::shared_ptr<CauTraLoi>& ra, const std::shared_ptr<Sr>& sr) {
  luong_.expires_after(mt_.gioiHan.ghi);
  http::async_write_some(luong_, *sr,
                         [self = shared_from_this(), ra, sr](beast::error_code ec, size_t) {
                           if (ec || sr->is_done()) {
                             self->daGui(ra, ec);
                           } else {
                             self->ghiTiep(ra, sr);
                           }
                         });
}

void KetNoi::daGui(const std::shared_ptr<CauTraLoi>& ra, beast::error_code ec) {
  if (ec || !ra->giuKetNoi() || biDuoi_) {
    dong();
  } else {
    docYeuCau();
  }
}

void KetNoi::dong() {
  choTu_ = -1;
  dangCho_ = false;
  beast::error_code ec;
  luong_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
  luong_.socket().close(ec);
}

}  // namespace web
