// The role table: every route has a row, a view-only account reaches only
// what it may see, and a refusal is a 403 page that says why and a log line.
#include <gtest/gtest.h>

#include <string>

#include "data/khoi_tao.h"
#include "platform/files.h"
#include "trang/tai_khoan_web.h"

namespace {

using kiem_thu::TaiKhoanWeb;

class VaiTro : public TaiKhoanWeb {};

// A route registered without a row of the table would still need an
// administrator; this fails until the row says what it needs.
TEST_F(VaiTro, EveryRouteHasARowOfTheRoleTable) {
  for (const std::string& mau : ud.cacTuyen()) {
    EXPECT_NE(web::quyenTuyen(mau), nullptr) << mau << " has no row in the role table";
  }
  EXPECT_EQ(web::quyenTuyen("/khong-co"), nullptr);
}

TEST_F(VaiTro, AViewOnlyAccountSeesButChangesNothing) {
  std::string id = them("May A");
  struct Ca {
    const char* phuongThuc;
    std::string url;
    bool choXem;  // allowed to a view-only account
  };
  const Ca cac[] = {
      {"GET", "/", true},
      {"GET", "/trangthai.json", true},
      {"GET", "/js/bang.js", true},
      {"GET", "/taikhoan", true},
      {"GET", "/xem?id=" + id, false},
      {"GET", "/taifile?id=" + id, false},
      {"GET", "/thietlap", false},
      {"GET", "/bocai/", false},
      {"POST", "/them", false},
      {"POST", "/bat", false},
      {"POST", "/tat", false},
      {"POST", "/xoa", false},
      {"POST", "/hethan", false},
      {"POST", "/sua", false},
      {"POST", "/apdung", false},
      {"POST", "/thietlap", false},
      {"POST", "/taikhoan/sua", false},
      {"GET", "/taikhoan/sua", false},
  };
  for (const Ca& ca : cac) {
    const std::string moTa = std::string(ca.phuongThuc) + " " + ca.url;
    web::TraLoi xem = gui(voiCookie(yeuCau(ca.phuongThuc, ca.url, {{"id", id}, {"ten", "B"}}),
                                    "rededo_sess=phien-xem"));
    if (ca.choXem) {
      EXPECT_NE(xem.trangThai, 403) << moTa;
    } else {
      EXPECT_EQ(xem.trangThai, 403) << moTa;
      EXPECT_TRUE(co(xem.than, "Tài khoản chỉ xem không được làm việc này.")) << moTa;
    }
    web::TraLoi quanTri = gui(
        voiCookie(yeuCau(ca.phuongThuc, ca.url, {{"id", "khong-co"}}), "rededo_sess=phien-qt2"));
    EXPECT_NE(quanTri.trangThai, 403) << moTa << " as an administrator";
  }
  ASSERT_EQ(cfg.Peers.size(), 1u) << "nothing was added, removed or renamed";
  EXPECT_EQ(cfg.Peers[0].Ten, "May A");
  EXPECT_TRUE(cfg.Peers[0].Bat);
  EXPECT_TRUE(co(mt.nhatKy(), "Tu choi tai khoan chi xem: POST /them tai_khoan=xem"))
      << mt.nhatKy();
}

// What a view-only account would only be refused at is not on its pages;
// an administrator's pages keep every control.
TEST_F(VaiTro, APageShowsTheControlsOfTheSessionsRoleOnly) {
  // The empty list tells an administrator how to add one, and no one else.
  EXPECT_TRUE(co(gui(voiCookie(get("/"), "rededo_sess=phien-qt2")).than,
                 "Nhập tên ở trên rồi bấm + Thêm."));
  web::TraLoi trong = gui(voiCookie(get("/"), "rededo_sess=phien-xem"));
  EXPECT_TRUE(co(trong.than, "Chưa có máy khách nào.")) << trong.than;
  EXPECT_FALSE(co(trong.than, "+ Thêm")) << trong.than;

  std::string id = them("May A");
  ASSERT_FALSE(platform::ghiFile(file(kTenFileMatKhauBanDau), "Mat khau: cu\r\n", 0600, false));
  struct Ca {
    std::string url;
    std::string phan;  // on the administrator's page only
  };
  const Ca cac[] = {
      {"/", "href=\"/thietlap\""},
      {"/", "action=\"/them\""},
      {"/", "📦 Bộ cài cho khách"},
      {"/", "href=\"/xem?id=" + id},
      {"/", "href=\"/taifile?id=" + id},
      {"/", "action=\"/tat\""},
      {"/", "action=\"/xoa\""},
      {"/", "action=\"/apdung\""},
      {"/", "id=\"mat-khau-ban-dau\""},
      {"/lichsu?id=" + id, "href=\"/xem?id=" + id},
      {"/lichsu?id=" + id, "id=\"mat-khau-ban-dau\""},
      {"/nhatky", "href=\"/thietlap\""},
      {"/nhatky", "id=\"mat-khau-ban-dau\""},
  };
  for (const Ca& ca : cac) {
    web::TraLoi quanTri = gui(voiCookie(get(ca.url), "rededo_sess=phien-qt2"));
    web::TraLoi xem = gui(voiCookie(get(ca.url), "rededo_sess=phien-xem"));
    ASSERT_EQ(quanTri.trangThai, 200) << ca.url;
    ASSERT_EQ(xem.trangThai, 200) << ca.url;
    EXPECT_TRUE(co(quanTri.than, ca.phan)) << ca.url << " as an administrator: " << ca.phan;
    EXPECT_FALSE(co(xem.than, ca.phan)) << ca.url << " as view-only: " << ca.phan;
  }
  // What it may use stays: the client's history and the activity log.
  web::TraLoi bang = gui(voiCookie(get("/"), "rededo_sess=phien-xem"));
  EXPECT_TRUE(co(bang.than, "href=\"/lichsu?id=" + id + "\"")) << bang.than;
  EXPECT_TRUE(co(bang.than, "href=\"/nhatky\""));
  EXPECT_TRUE(co(bang.than, "May A"));
}

// The page script redraws the live cells from this; it must carry nothing
// that would bring a control back.
TEST_F(VaiTro, TheLiveCellsCarryNoControl) {
  std::string id = them("May A");
  web::TraLoi w = gui(voiCookie(get("/trangthai.json"), "rededo_sess=phien-xem"));
  ASSERT_EQ(w.trangThai, 200);
  EXPECT_TRUE(co(w.than, id));
  for (const char* phan : {"/xem", "/taifile", "/tat", "/bat", "/xoa", "<form", "<a "}) {
    EXPECT_FALSE(co(w.than, phan)) << phan << " in " << w.than;
  }
}

TEST_F(VaiTro, ARoleTakesEffectAtTheNextRequest) {
  web::YeuCau r = voiCookie(get("/thietlap"), "rededo_sess=phien-qt2");
  EXPECT_EQ(gui(r).trangThai, 200);
  cfg.DsTaiKhoan[0].VaiTro = kVaiTroChiXem;
  EXPECT_EQ(gui(r).trangThai, 403);
  cfg.DsTaiKhoan.erase(cfg.DsTaiKhoan.begin());
  EXPECT_EQ(gui(r).trangThai, 303) << "a removed account's session is no session";
}

TEST_F(VaiTro, TheActivityLogNamesTheSessionsAccount) {
  web::TraLoi w = gui(voiCookie(post("/them", {{"ten", "May B"}}), "rededo_sess=phien-qt2"));
  ASSERT_EQ(w.trangThai, 303);
  EXPECT_TRUE(co(mt.nhatKy(), "Them may khach: \"May B\"")) << mt.nhatKy();
  EXPECT_TRUE(co(mt.nhatKy(), "tai_khoan=qt2")) << mt.nhatKy();
  EXPECT_FALSE(co(mt.nhatKy(), "tai_khoan=admin")) << mt.nhatKy();
}

}  // namespace
