// What the dashboard says about applies that have not reached WireGuard: the
// first apply of the start still running, and expiry locks whose apply failed.
#include <gtest/gtest.h>

#include <string>

#include "data/het_han.h"
#include "trang/trang_web.h"

namespace {

bool co(const std::string& html, const std::string& s) { return html.find(s) != std::string::npos; }

const char* const kDangApDung = "Đang nạp cấu hình vào WireGuard…";
const char* const kChuaApDung = "Chưa áp dụng vào WireGuard: máy khách vẫn còn trong tunnel";

class BangApDung : public kiem_thu::TrangWeb {
 protected:
  std::string taiBang() {
    web::TraLoi w;
    web::xuLyBang(ud, get("/"), w);
    EXPECT_EQ(w.trangThai, 200);
    return w.than;
  }
  // The row of the client named ten.
  static std::string hangCua(const std::string& html, const std::string& ten) {
    size_t i = html.find("<b>" + ten + "</b>");
    if (i == std::string::npos) return "";
    return html.substr(i, html.find("</tr>", i) - i);
  }
  std::string hetHan(const std::string& ten) {
    std::string id = them(ten);
    timMayKhach(cfg, id)->HetHan = ThoiDiem::docRfc3339("2020-01-01T00:00:00Z").giaTri;
    timMayKhach(cfg, id)->Bat = false;
    return id;
  }
};

TEST_F(BangApDung, TheFirstApplyIsShownOnlyWhileItRuns) {
  EXPECT_FALSE(co(taiBang(), kDangApDung));
  wg.datApDungDau(true);
  EXPECT_TRUE(co(taiBang(), kDangApDung));
  wg.datApDungDau(false);
  EXPECT_FALSE(co(taiBang(), kDangApDung));
}

TEST_F(BangApDung, AnExpiryLockNotYetAppliedSaysTheClientIsStillInTheTunnel) {
  std::string cho = hetHan("Chờ");
  hetHan("Xong");
  wg.hetHanChoApDung().them({cho});

  std::string html = taiBang();
  EXPECT_TRUE(co(hangCua(html, "Chờ"), "Hết hạn</span>"));
  EXPECT_TRUE(co(hangCua(html, "Chờ"), kChuaApDung));
  EXPECT_TRUE(co(hangCua(html, "Xong"), "Hết hạn</span>"));
  EXPECT_FALSE(co(hangCua(html, "Xong"), kChuaApDung));

  // Unlocked by hand meanwhile: that apply is the page's own business. (A
  // change through the owner, as every change after the first load is.)
  auto datBatThang = [&](bool bat) {
    ASSERT_FALSE(so.thayDoi([&](CauHinh& c) {
      timMayKhach(c, cho)->Bat = bat;
      return Loi();
    }));
  };
  datBatThang(true);
  EXPECT_FALSE(co(taiBang(), kChuaApDung));
  datBatThang(false);

  wg.hetHanChoApDung().xoaHet();
  EXPECT_FALSE(co(taiBang(), kChuaApDung));
}

}  // namespace
