// The service's web start when the stored address stays taken: after the
// given time it listens on the fallback address instead, and logs it.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <chrono>
#include <string>
#include <thread>

#include "support/thu_muc_tam.h"
#include "trang/ung_dung_web.h"
#include "wg/ap_dung.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

class NgheThayThe : public kiem_thu::ThuMucDuLieuTam {
 protected:
  // A port that nobody listens on now.
  static unsigned short congTrong() {
    // Port 0 lets the system choose a free port. The acceptor closes on return, which releases the
    // port so that the server under test can bind it.
    asio::io_context ioc;
    tcp::acceptor a(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
  }
  // True when a connection to 127.0.0.1:cong is accepted within t.
  static bool noiDuoc(unsigned short cong, std::chrono::milliseconds t) {
    // A refused connection is retried every 20 ms with a new socket until the deadline. The
    // deadline is checked only between attempts, so a slow connect can run past t.
    auto het = std::chrono::steady_clock::now() + t;
    while (std::chrono::steady_clock::now() < het) {
      asio::io_context ioc;
      tcp::socket s(ioc);
      boost::system::error_code ec;
      s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), cong), ec);
      if (!ec) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Built on mt and so of the base class, which exist before this member is initialised.
  DieuKhienWG wg{mt, so};
};

TEST_F(NgheThayThe, AnAddressStillTakenGivesWayToTheFallbackAfterTheGivenTime) {
  asio::io_context ioc;
  // Keeps listening until the end of the test, so the stored address stays taken the whole time.
  tcp::acceptor giu(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const std::string diaChi = "127.0.0.1:" + std::to_string(giu.local_endpoint().port());
  const unsigned short cong = congTrong();
  cfg.DiaChiWeb = diaChi;

  web::TinHieuDung dung;
  TuyChonWeb tc;
  tc.dung = &dung;
  tc.thuLaiNghe = std::chrono::milliseconds(20);
  tc.ngheThayTheSau = std::chrono::milliseconds(300);
  tc.diaChiThayThe = "127.0.0.1:" + std::to_string(cong);
  testing::internal::CaptureStdout();
  const auto batDau = std::chrono::steady_clock::now();
  Loi loi;
  // batDauWeb serves until it is told to stop, so it needs a thread of its own. That thread writes
  // loi, which may be read only after the join.
  std::thread web([&] { loi = batDauWeb(mt, so, wg, tc); });
  const bool daNoi = noiDuoc(cong, std::chrono::seconds(10));
  // Taken once the fallback has accepted a connection, so it includes the whole wait and can be
  // compared with the 300 ms set above.
  const auto sau = std::chrono::steady_clock::now() - batDau;
  // The stop signal must come before the join, which would otherwise wait for a server that is
  // still running.
  dung.dung();
  web.join();
  testing::internal::GetCapturedStdout();

  EXPECT_TRUE(daNoi);
  EXPECT_GE(sau, tc.ngheThayTheSau);
  EXPECT_FALSE(loi) << loi.text();
  std::string nhatKy = mt.nhatKy();
  // The wait of 300 ms appears in the log as 1 second.
  EXPECT_NE(nhatKy.find("Web: van khong nghe " + diaChi + " sau 1 giay, nghe " + tc.diaChiThayThe +
                        " thay the"),
            std::string::npos)
      << nhatKy;
}

// Without the setting (a console start) the stored address alone is tried.
TEST_F(NgheThayThe, WithoutTheSettingTheFallbackIsNeverTried) {
  asio::io_context ioc;
  tcp::acceptor giu(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const unsigned short cong = congTrong();
  cfg.DiaChiWeb = "127.0.0.1:" + std::to_string(giu.local_endpoint().port());

  web::TinHieuDung dung;
  TuyChonWeb tc;
  tc.dung = &dung;
  tc.thuLaiNghe = std::chrono::milliseconds(20);
  // The fallback address is given, but ngheThayTheSau keeps its default; that missing time is what
  // must keep the fallback unused.
  tc.diaChiThayThe = "127.0.0.1:" + std::to_string(cong);
  testing::internal::CaptureStdout();
  std::thread web([&] { (void)batDauWeb(mt, so, wg, tc); });
  // Half a second is longer than the 300 ms after which the other test expects the fallback.
  EXPECT_FALSE(noiDuoc(cong, std::chrono::milliseconds(500)));
  dung.dung();
  web.join();
  testing::internal::GetCapturedStdout();
}

}  // namespace
