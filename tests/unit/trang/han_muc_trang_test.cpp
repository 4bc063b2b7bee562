// The dashboard's history cells (last seen, this month, the quota badge,
// the history's warning) and the quota actions: the refused unlock and the
// quota set on the view page and the add form.
#include <gtest/gtest.h>

#include "data/han_muc.h"
#include "trang/trang_lich_su.h"

namespace {

using kiem_thu::LichSuTrang;
constexpr int64_t kMiB = LichSuTrang::kMiB;

TEST_F(LichSuTrang, TheDashboardShowsLastSeenThisMonthAndTheQuotaBadge) {
  std::string a = them("A"), b = them("B"), c = them("C");
  {
    MayKhach* m = timMayKhach(cfg, c);
    m->Bat = false;
    m->HanMucGb = 1;
    m->KhoaHanMuc = "2026-12";
  }
  lichSu.thay = {{a, giay("2026-12-13T19:30:00+07:00")}, {b, giay("2026-12-16T19:29:30+07:00")}};
  lichSu.tongThang = {{a, {kMiB, kMiB / 2}}};
  lichSu.loiCanhBao = "Lịch sử bị hỏng, đã bắt đầu lại";
  TrangThaiWG tt;
  tt.dangChay = true;
  // B is online now; A has no handshake since the tunnel restarted.
  tt.peers[timMayKhach(cfg, b)->KhoaCong] = {giay("2026-12-16T19:29:30+07:00"), 10, 20, ""};
  web::TraLoi w;
  web::veBang(ud, trongPhien(get("/")), tt, w);
  const std::string& html = w.than;
  EXPECT_TRUE(
      co(html,
         "<div class=\"canhbao\" role=\"status\" id=\"canh-bao-lich-su\">⚠️ Lịch sử "
         "bị hỏng, đã bắt đầu lại</div>"));
  EXPECT_TRUE(co(html, "<a href=\"/nhatky\">📋 Nhật ký</a>"));
  std::string hangA = html.substr(html.find("id=\"may-" + a + "\""));
  hangA = hangA.substr(0, hangA.find("</tr>"));
  EXPECT_TRUE(co(hangA, "<div>Lần cuối thấy 3 ngay truoc</div>"));
  EXPECT_TRUE(co(hangA, "<div>Tháng này 1,5 MiB</div>"));
  EXPECT_TRUE(co(hangA, "href=\"/lichsu?id=" + a + "\">Lịch sử</a>"));
  std::string hangB = html.substr(html.find("id=\"may-" + b + "\""));
  hangB = hangB.substr(0, hangB.find("</tr>"));
  EXPECT_FALSE(co(hangB, "Lần cuối thấy")) << "online";
  EXPECT_FALSE(co(hangB, "Tháng này")) << "no traffic this month";
  std::string hangC = html.substr(html.find("id=\"may-" + c + "\""));
  hangC = hangC.substr(0, hangC.find("</tr>"));
  EXPECT_TRUE(co(hangC, "<span class=\"badge het-dl\">Hết dung lượng</span>"));
  EXPECT_FALSE(co(hangC, "Đã khóa"));

  // The 15-second refresh carries the same cells (no tunnel here: A is not
  // online and has no handshake).
  web::TraLoi j;
  web::xuLyTrangThaiJson(ud, trongPhien(get("/trangthai.json")), j);
  EXPECT_TRUE(co(j.than, "\"id\":\"" + a + "\"")) << j.than;
  EXPECT_TRUE(co(j.than, "\"lan_cuoi_thay\":\"3 ngay truoc\",\"thang_nay\":\"1,5 MiB\"}"))
      << j.than;
}

TEST_F(LichSuTrang, UnlockingOverTheQuotaIsRefusedWithTheReasonUntilTheQuotaRises) {
  std::string a = them("Cong ty A");
  ASSERT_FALSE(datHanMuc(so, a, 1.0).loi);
  { timMayKhach(cfg, a)->Bat = false; }
  lichSu.tongThang = {{a, {1073741824, 0}}};
  web::TraLoi w;
  web::xuLyBatTat(ud, trongPhien(post("/bat", {{"id", a}})), w, true);
  EXPECT_EQ(thongBaoCua(w),
            "Loi: may khach da dung het han muc thang nay (1 GiB), hay nang hoac bo han muc "
            "truoc khi mo khoa");
  EXPECT_FALSE(timMayKhach(cfg, a)->Bat);
  // The month asked about is the local one.
  EXPECT_EQ(lichSu.tuDauThang.load(), giay("2026-12-01T00:00:00+07:00"));

  // Raising it on the view page; a bad figure first, named in the notice.
  web::TraLoi h;
  web::xuLyHanMuc(ud, trongPhien(post("/hanmuc", {{"id", a}, {"han_muc_gb", "-3"}})), h);
  EXPECT_EQ(thongBaoCua(h), "Loi: han muc thang (GiB) phai la mot so duong, vi du 50 hoac 0.5");
  web::xuLyHanMuc(ud, trongPhien(post("/hanmuc", {{"id", a}, {"han_muc_gb", "1,5"}})), h);
  EXPECT_EQ(timMayKhach(cfg, a)->HanMucGb, 1.5);
  web::xuLyBatTat(ud, trongPhien(post("/bat", {{"id", a}})), w, true);
  EXPECT_TRUE(timMayKhach(cfg, a)->Bat);
  // Cleared with the button.
  web::xuLyHanMuc(ud, trongPhien(post("/hanmuc", {{"id", a}, {"bo", "1"}})), h);
  EXPECT_FALSE(timMayKhach(cfg, a)->HanMucGb.has_value());
  // The add form takes a quota too, and refuses a bad one.
  web::TraLoi t;
  web::xuLyThem(ud, trongPhien(post("/them", {{"ten", "B"}, {"han_muc_gb", "0.5"}})), t);
  EXPECT_EQ(cfg.Peers.back().HanMucGb, 0.5);
  web::TraLoi t2;
  web::xuLyThem(ud, trongPhien(post("/them", {{"ten", "C"}, {"han_muc_gb", "0"}})), t2);
  EXPECT_EQ(thongBaoCua(t2), "Loi: han muc thang (GiB) phai la mot so duong, vi du 50 hoac 0.5");
}

}  // namespace
