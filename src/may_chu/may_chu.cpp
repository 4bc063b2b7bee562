#include "may_chu/may_chu.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "may_chu/file_beast.h"
#include "may_chu/may_chu_ket_noi.h"
#include "may_chu/nhom_luong.h"
#include "platform/nhat_ky.h"
#include "platform/resources.h"

namespace web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

// Threads that only move bytes; the handlers run on the worker pool, with a
// couple of workers kept warm.
constexpr int kLuongMang = 2;
constexpr size_t kThoGiuLai = 2;

class BoNghe {
 public:
  BoNghe(asio::io_context& ioc, MoiTruongKetNoi& mt)
      : ioc_(ioc), acceptor_(asio::make_strand(ioc)), cho_(ioc), mt_(mt) {}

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
      if (ec == asio::error::operation_aborted) return;
      if (ec) {
        // Out of descriptors or a connection reset before it was taken:
        // wait a moment and go on accepting.
        mt_.heThong->ghiNhatKy({"web:", "chap nhan ket noi", "loi:", ec.message()});
        cho_.expires_after(std::chrono::milliseconds(100));
        cho_.async_wait([this](beast::error_code) { chapNhan(); });
        return;
      }
      nhan(std::move(s));
      chapNhan();
    });
  }

  void dong() {
    beast::error_code ec;
    acceptor_.close(ec);
  }

 private:
  void nhan(tcp::socket s) {
    bool day = mt_.soKetNoi.dem() >= mt_.gioiHan.ketNoiToiDa && !mt_.soKetNoi.duoiMot();
    if (day) {
      beast::error_code ec;
      s.close(ec);
      if (!daBaoDay_) {
        mt_.heThong->ghiNhatKy({"web:", "da du", std::to_string(mt_.gioiHan.ketNoiToiDa),
                                "ket noi, dong ket noi moi"});
      }
    } else {
      std::make_shared<KetNoi>(std::move(s), mt_)->batDau();
    }
    daBaoDay_ = day;
  }

  asio::io_context& ioc_;
  tcp::acceptor acceptor_;
  asio::steady_timer cho_;
  MoiTruongKetNoi& mt_;
  bool daBaoDay_ = false;  // the cap was met at the last accept (said once)
};

// The addresses to try in turn: on every interface both IP versions in one
// socket, else IPv4 alone; for a host its first address, IPv4 preferred.
KetQua<std::vector<tcp::endpoint>> diemNghe(asio::io_context& ioc, const DiaChiNghe& dc) {
  KetQua<std::vector<tcp::endpoint>> kq;
  beast::error_code ec;
  tcp::resolver rs(ioc);
  auto ds = rs.resolve(dc.host.empty() ? "0.0.0.0" : dc.host, dc.cong,
                       tcp::resolver::passive | tcp::resolver::numeric_service, ec);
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

// The cap, kept well below the descriptor limit: files and the commands'
// pipes need descriptors too.
size_t ketNoiToiDa(size_t muon) {
  size_t gioiHan = platform::nangGioiHanMoTa();
  if (gioiHan == 0) return muon;
  return std::min(muon, gioiHan / 4);
}

}  // namespace

// Members in the order they may be taken down: connections outlive the pool
// (a handler ends by handing its answer to one), the pool outlives nothing.
struct MayChu::Trong {
  MoiTruongKetNoi mt;
  asio::io_context ioc{kLuongMang};
  NhomLuong nhom{kThoGiuLai};
  std::optional<BoNghe> nghe;
};

MayChu::MayChu(platform::MoiTruong& mt, XuLy xuLy, const GioiHanMayChu& gioiHan) {
  trong_ = std::make_unique<Trong>();
  trong_->mt.heThong = &mt;
  trong_->mt.xuLy = std::move(xuLy);
  trong_->mt.gioiHan = gioiHan;
  trong_->mt.gioiHan.ketNoiToiDa = ketNoiToiDa(gioiHan.ketNoiToiDa);
  trong_->mt.nhom = &trong_->nhom;
}

MayChu::~MayChu() {
  if (trong_->nghe) trong_->nghe->dong();
  trong_->mt.soKetNoi.dongHet();
  trong_->nghe.reset();
}

Loi MayChu::nghe(const DiaChiNghe& dc) {
  auto diem = diemNghe(trong_->ioc, dc);
  if (diem.loi) return diem.loi;
  Loi loi;
  for (const tcp::endpoint& d : diem.giaTri) {
    trong_->nghe.emplace(trong_->ioc, trong_->mt);
    loi = trong_->nghe->mo(d, dc.host.empty() && d.address().is_v6());
    if (!loi) return Loi();
  }
  trong_->nghe.reset();
  return loi;
}

void MayChu::phucVu(TinHieuDung* dung) {
  if (!trong_->nghe) return;
  trong_->nghe->chapNhan();
  asio::io_context& ioc = trong_->ioc;
  if (dung != nullptr) dung->khiDung([&ioc] { ioc.stop(); });
  std::vector<std::thread> luong;
  for (int i = 1; i < kLuongMang; ++i) luong.emplace_back([&ioc] { ioc.run(); });
  ioc.run();
  for (std::thread& t : luong) t.join();
  if (dung != nullptr) dung->boDangKy();
}

// The registered function runs under the lock, so that boDangKy() returns
// only once it has finished.
void TinHieuDung::dung() {
  std::lock_guard<std::mutex> giu(mu_);
  if (daDung_) return;
  daDung_ = true;
  cv_.notify_all();
  if (khiDung_) khiDung_();
}

bool TinHieuDung::daDung() const {
  std::lock_guard<std::mutex> giu(mu_);
  return daDung_;
}

bool TinHieuDung::cho(std::chrono::milliseconds t) const {
  std::unique_lock<std::mutex> giu(mu_);
  return cv_.wait_for(giu, t, [this] { return daDung_; });
}

void TinHieuDung::khiDung(std::function<void()> f) {
  std::lock_guard<std::mutex> giu(mu_);
  khiDung_ = std::move(f);
  if (daDung_) khiDung_();
}

void TinHieuDung::boDangKy() {
  std::lock_guard<std::mutex> giu(mu_);
  khiDung_ = nullptr;
}

}  // namespace web
