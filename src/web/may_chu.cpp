#include "web/may_chu.h"

// clang-format off
// First: it chooses the file type every Beast header then sees.
#include "web/file_beast.h"
// clang-format on

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/nhat_ky.h"
#include "web/nhom_luong.h"
#include "web/than_file.h"

namespace web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Threads that only move bytes, and workers that run the handlers. A handler
// may wait a second or more on a WireGuard command; the pool is large enough
// that a few such waits leave workers for everyone else.
constexpr int kLuongMang = 2;
constexpr int kLuongXuLy = 16;

void ghiLoi(const std::string& viec, const std::string& chiTiet) {
  platform::ghiNhatKy({"web:", viec, "loi:", chiTiet});
}

// The request as the handlers see it; false when its target cannot be read.
bool taoYeuCau(http::request<http::string_body>& req, YeuCau& yc) {
  yc.phuongThuc = std::string(req.method_string());
  std::string dich(req.target());
  // An absolute-form target ("http://host/path") names the path after the host.
  for (const char* luocDo : {"http://", "https://"}) {
    if (dich.compare(0, std::strlen(luocDo), luocDo) == 0) {
      size_t gach = dich.find('/', std::strlen(luocDo));
      dich = gach == std::string::npos ? "/" : dich.substr(gach);
    }
  }
  size_t hoi = dich.find('?');
  yc.duongDanGoc = dich.substr(0, hoi);
  yc.truyVan = hoi == std::string::npos ? "" : dich.substr(hoi + 1);
  if (yc.duongDanGoc.empty() || yc.duongDanGoc[0] != '/') return false;
  bool hopLe = true;
  yc.duongDan = giaiMaPhanTram(yc.duongDanGoc, false, &hopLe);
  if (!hopLe) return false;
  for (const auto& truong : req) {
    yc.tieuDe.emplace_back(std::string(truong.name_string()), std::string(truong.value()));
  }
  yc.giaTriTruyVan = phanTichTruyVan(yc.truyVan);
  if (yc.phuongThuc == "POST" || yc.phuongThuc == "PUT" || yc.phuongThuc == "PATCH") {
    // A malformed body gives the values read before the fault, as if the
    // rest were missing.
    (void)phanTichThan(std::string(req[http::field::content_type]), req.body(), yc.giaTriThan);
  }
  return true;
}

// The two ends of the connection, for the login limit and the Host check.
void ghiHaiDau(const tcp::socket& s, YeuCau& yc) {
  beast::error_code ec;
  tcp::endpoint xa = s.remote_endpoint(ec);
  if (!ec) yc.diaChiKhach = xa.address().to_string();
  tcp::endpoint gan = s.local_endpoint(ec);
  if (!ec) {
    yc.diaChiMay = gan.address().to_string();
    yc.congMay = gan.port();
  }
}

// What goes on the wire for one answer: headers and either a text body or a
// range of a file that is read while the socket takes it.
struct CauTraLoi {
  std::optional<http::response<http::string_body>> vanBan;
  std::optional<http::response<ThanFile>> file;
  std::optional<http::response<http::empty_body>> rong;
};

template <class Body>
void chepTieuDe(const TraLoi& w, http::response<Body>& res) {
  for (const auto& [k, v] : w.tieuDe) res.insert(k, v);
}

void traLoiDonGian(CauTraLoi& ra, http::status ma, const std::string& than, unsigned phienBan) {
  ra.vanBan.emplace(ma, phienBan);
  ra.vanBan->set(http::field::content_type, "text/plain; charset=utf-8");
  ra.vanBan->body() = than;
  ra.vanBan->keep_alive(false);
  ra.vanBan->prepare_payload();
}

// Turns the handler's answer into the message to send. The file is opened
// here, on the worker, so the network threads never wait on the disk.
void dungCauTraLoi(TraLoi& w, bool laHead, bool giuKetNoi, unsigned phienBan, CauTraLoi& ra) {
  auto trangThai = static_cast<http::status>(w.trangThai);
  bool khongThan = w.trangThai == 304 || w.trangThai == 204 || w.trangThai < 200;
  if (!w.fileGui.empty() && !laHead && !khongThan) {
    ThanFile::value_type than;
    beast::error_code ec;
    than.file.open(w.fileGui.c_str(), beast::file_mode::scan, ec);
    if (ec) {
      ghiLoi("mo file", ec.message());
      traLoiDonGian(ra, http::status::internal_server_error, "500 Internal Server Error\n",
                    phienBan);
      return;
    }
    than.batDau = static_cast<uint64_t>(w.batDau);
    than.doDai = static_cast<uint64_t>(w.doDai);
    ra.file.emplace(trangThai, phienBan);
    chepTieuDe(w, *ra.file);
    ra.file->body() = std::move(than);
    ra.file->keep_alive(giuKetNoi);
    ra.file->prepare_payload();
    return;
  }
  if (laHead || khongThan) {
    ra.rong.emplace(trangThai, phienBan);
    chepTieuDe(w, *ra.rong);
    if (!khongThan) ra.rong->content_length(w.fileGui.empty() ? w.than.size() : w.doDai);
    ra.rong->keep_alive(giuKetNoi);
    return;
  }
  ra.vanBan.emplace(trangThai, phienBan);
  chepTieuDe(w, *ra.vanBan);
  ra.vanBan->body() = std::move(w.than);
  ra.vanBan->keep_alive(giuKetNoi);
  ra.vanBan->prepare_payload();
}

class KetNoi : public std::enable_shared_from_this<KetNoi> {
 public:
  KetNoi(tcp::socket socket, const XuLy& xuLy, NhomLuong& nhom)
      : luong_(std::move(socket)), xuLy_(xuLy), nhom_(nhom) {}

  void batDau() {
    asio::dispatch(luong_.get_executor(), [self = shared_from_this()] { self->docYeuCau(); });
  }

 private:
  void docYeuCau() {
    parser_.emplace();  // Beast's default limits: 8 KiB of headers, 1 MiB of body
    http::async_read(
        luong_, dem_, *parser_,
        [self = shared_from_this()](beast::error_code ec, size_t) { self->daDoc(ec); });
  }

  void daDoc(beast::error_code ec) {
    if (ec == http::error::body_limit || ec == http::error::header_limit) {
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
      dong();  // the peer went away or sent something that is not HTTP
      return;
    }
    auto req = std::make_shared<http::request<http::string_body>>(parser_->release());
    parser_.reset();
    nhom_.giao([self = shared_from_this(), req] { self->chayXuLy(*req); });
  }

  // On a worker: runs the handler, then hands the answer back to the socket.
  void chayXuLy(http::request<http::string_body>& req) {
    auto ra = std::make_shared<CauTraLoi>();
    YeuCau yc;
    if (!taoYeuCau(req, yc)) {
      traLoiDonGian(*ra, http::status::bad_request, "400 Bad Request\n", req.version());
    } else {
      ghiHaiDau(luong_.socket(), yc);
      TraLoi w;
      try {
        xuLy_(yc, w);
      } catch (const std::exception& e) {
        ghiLoi("xu ly " + yc.duongDan, e.what());
        asio::post(luong_.get_executor(), [self = shared_from_this()] { self->dong(); });
        return;
      }
      dungCauTraLoi(w, yc.phuongThuc == "HEAD", req.keep_alive(), req.version(), *ra);
    }
    asio::post(luong_.get_executor(), [self = shared_from_this(), ra] { self->gui(ra); });
  }

  void gui(const std::shared_ptr<CauTraLoi>& ra) {
    auto xong = [self = shared_from_this(), ra](beast::error_code ec, size_t) {
      bool giu = ra->vanBan ? ra->vanBan->keep_alive()
                 : ra->file ? ra->file->keep_alive()
                            : ra->rong->keep_alive();
      if (ec || !giu) {
        self->dong();
      } else {
        self->docYeuCau();
      }
    };
    if (ra->vanBan) {
      http::async_write(luong_, *ra->vanBan, std::move(xong));
    } else if (ra->file) {
      http::async_write(luong_, *ra->file, std::move(xong));
    } else {
      http::async_write(luong_, *ra->rong, std::move(xong));
    }
  }

  void dong() {
    beast::error_code ec;
    luong_.socket().shutdown(tcp::socket::shutdown_send, ec);
    luong_.socket().close(ec);
  }

  beast::tcp_stream luong_;
  beast::flat_buffer dem_;
  std::optional<http::request_parser<http::string_body>> parser_;
  const XuLy& xuLy_;
  NhomLuong& nhom_;
};

class BoNghe {
 public:
  BoNghe(asio::io_context& ioc, const XuLy& xuLy, NhomLuong& nhom)
      : ioc_(ioc), acceptor_(asio::make_strand(ioc)), cho_(ioc), xuLy_(xuLy), nhom_(nhom) {}

  Loi mo(const tcp::endpoint& diem, bool haiNgan) {
    beast::error_code ec;
    acceptor_.open(diem.protocol(), ec);
    if (ec) return Loi(ec.message(), ec.value());
    if (haiNgan) acceptor_.set_option(asio::ip::v6_only(false), ec);
#ifdef _WIN32
    // Windows lets a second listener take a port in use unless it is claimed
    // exclusively.
    acceptor_.set_option(
        asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>(true), ec);
#else
    // A restart must not wait for the old connections' TIME_WAIT.
    acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
    acceptor_.bind(diem, ec);
    if (ec) return Loi(ec.message(), ec.value());
    acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return Loi(ec.message(), ec.value());
    return Loi();
  }

  void chapNhan() {
    acceptor_.async_accept(asio::make_strand(ioc_), [this](beast::error_code ec, tcp::socket s) {
      if (ec) {
        // Out of descriptors or a connection reset before it was taken:
        // wait a moment and go on accepting.
        ghiLoi("chap nhan ket noi", ec.message());
        cho_.expires_after(std::chrono::milliseconds(100));
        cho_.async_wait([this](beast::error_code) { chapNhan(); });
        return;
      }
      std::make_shared<KetNoi>(std::move(s), xuLy_, nhom_)->batDau();
      chapNhan();
    });
  }

 private:
  asio::io_context& ioc_;
  tcp::acceptor acceptor_;
  asio::steady_timer cho_;
  const XuLy& xuLy_;
  NhomLuong& nhom_;
};

// The addresses to try in turn: on every interface both IP versions in one
// socket, else IPv4 alone; for a host its first address, IPv4 preferred.
KetQua<std::vector<tcp::endpoint>> diemNghe(asio::io_context& ioc, const DiaChiNghe& dc) {
  KetQua<std::vector<tcp::endpoint>> kq;
  beast::error_code ec;
  tcp::resolver rs(ioc);
  auto ds = rs.resolve(dc.host.empty() ? "0.0.0.0" : dc.host, dc.cong, tcp::resolver::passive, ec);
  if (ec || ds.empty()) {
    kq.loi = ec ? Loi(ec.message(), ec.value()) : Loi("khong tim thay dia chi");
    return kq;
  }
  if (dc.host.empty()) {
    unsigned short cong = ds.begin()->endpoint().port();
    kq.giaTri = {tcp::endpoint(tcp::v6(), cong), tcp::endpoint(tcp::v4(), cong)};
    return kq;
  }
  kq.giaTri.push_back(ds.begin()->endpoint());
  for (const auto& muc : ds) {
    if (muc.endpoint().address().is_v4()) {
      kq.giaTri.front() = muc.endpoint();
      break;
    }
  }
  return kq;
}

}  // namespace

KetQua<DiaChiNghe> tachDiaChi(const std::string& diaChi) {
  KetQua<DiaChiNghe> kq;
  if (diaChi.empty()) {
    kq.giaTri = {"", "80"};
    return kq;
  }
  size_t hai = diaChi.rfind(':');
  if (hai == std::string::npos) {
    kq.loi = Loi("dia chi " + diaChi + " thieu cong");
    return kq;
  }
  std::string host = diaChi.substr(0, hai);
  if (!host.empty() && host.front() == '[') {
    if (host.back() != ']') {
      kq.loi = Loi("dia chi " + diaChi + " sai");
      return kq;
    }
    host = host.substr(1, host.size() - 2);
  } else if (host.find_first_of(":[]") != std::string::npos) {
    kq.loi = Loi("dia chi " + diaChi + " co qua nhieu dau hai cham");
    return kq;
  }
  kq.giaTri = {host, diaChi.substr(hai + 1)};
  if (kq.giaTri.cong.empty()) kq.giaTri.cong = "0";
  return kq;
}

Loi phucVuHttp(const std::string& diaChi, XuLy xuLy) {
  KetQua<DiaChiNghe> dc = tachDiaChi(diaChi);
  if (dc.loi) return dc.loi;
  asio::io_context ioc(kLuongMang);
  auto diem = diemNghe(ioc, dc.giaTri);
  std::string tenNghe = "nghe " + (diaChi.empty() ? std::string(":80") : diaChi);
  if (diem.loi) return diem.loi.boc(tenNghe);

  NhomLuong nhom(kLuongXuLy);
  std::optional<BoNghe> nghe;
  Loi loi;
  for (const tcp::endpoint& d : diem.giaTri) {
    nghe.emplace(ioc, xuLy, nhom);
    loi = nghe->mo(d, dc.giaTri.host.empty() && d.address().is_v6());
    if (!loi) break;
  }
  if (loi) return loi.boc(tenNghe);
  nghe->chapNhan();

  std::vector<std::thread> luong;
  for (int i = 1; i < kLuongMang; ++i) luong.emplace_back([&ioc] { ioc.run(); });
  ioc.run();
  for (std::thread& t : luong) t.join();
  return Loi("may chu web da dung");
}

}  // namespace web
