// Refused and failed changing actions say why: back to the dashboard with
// "Loi: " and the error in `tb`, shown in the error style; and the expiry
// date's own action on the view page.
#include "trang/thong_bao.h"

#include <gtest/gtest.h>

#include <functional>

#include "data/het_han.h"
#include "trang/trang_web.h"

namespace {

using kiem_thu::TrangWeb;

bool co(const std::string& s, const std::string& phan) { return s.find(phan) != std::string::npos; }

using XuLy = std::function<void(web::UngDungWeb&, const web::YeuCau&, web::TraLoi&)>;

class ThongBao : public TrangWeb {
 protected:
  web::TraLoi chay(const XuLy& xuLy, const web::YeuCau& r) {
    web::TraLoi w;
    xuLy(ud, r, w);
    return w;
  }
  static std::string thongBao(const web::TraLoi& w) { return thongBaoCua(w); }
  MayKhach may(const std::string& id) { return *timMayKhach(cfg, id); }
  // The dashboard for a logged-in browser.
  std::string bang(const std::string& url) {
    web::TraLoi w;
    web::xuLyBang(ud, trongPhien(get(url)), w);
    return w.than;
  }
};

const XuLy kThem = web::xuLyThem;
const XuLy kBat = [](web::UngDungWeb& ud, const web::YeuCau& r, web::TraLoi& w) {
  web::xuLyBatTat(ud, r, w, true);
};
const XuLy kTat = [](web::UngDungWeb& ud, const web::YeuCau& r, web::TraLoi& w) {
  web::xuLyBatTat(ud, r, w, false);
};
const XuLy kXoa = web::xuLyXoa;
const XuLy kHetHan = web::xuLyHetHan;

TEST_F(ThongBao, EveryRefusedChangeGoesHomeWithItsReason) {
  std::string hetHan = them("het han");
  ASSERT_FALSE(datBat(so, hetHan, false));
  { timMayKhach(cfg, hetHan)->HetHan = ThoiDiem::docRfc3339("2020-01-01T00:00:00Z").giaTri; }
  std::string a = them("A");
  const struct {
    const char* moTa;
    XuLy xuLy;
    web::CapGiaTri form;
    std::string loi;
  } bang[] = {
      {"empty name", kThem, {{"ten", " \t "}}, "thieu ten"},
      {"control character",
       kThem,
       {{"ten",
         "A\x01"
         "B"}},
       "ten co ky tu dieu khien"},
      {"too long a name",
       kThem,
       {{"ten", std::string(201, 'x')}},
       "ten qua dai (toi da 200 ky tu)"},
      {"control in note",
       kThem,
       {{"ten", "A"}, {"ghi_chu", "x\ny"}},
       "ghi chu co ky tu dieu khien"},
      {"malformed date",
       kThem,
       {{"ten", "B"}, {"het_han", "31/12/2026"}},
       "ngay het han khong dung dang nam-thang-ngay gio:phut"},
      {"past date", kThem, {{"ten", "B"}, {"het_han", "2020-01-01T00:00"}}, "ngay het han da qua"},
      {"lock unknown", kTat, {{"id", "khong-co"}}, "khong thay may khach"},
      {"unlock unknown", kBat, {{"id", ""}}, "khong thay may khach"},
      {"delete unknown", kXoa, {{"id", "khong-co"}}, "khong thay may khach"},
      {"unlock expired",
       kBat,
       {{"id", hetHan}},
       "may khach da het han, hay doi ngay het han truoc khi mo khoa"},
      {"date of unknown",
       kHetHan,
       {{"id", "x"}, {"het_han", "2999-01-01T00:00"}},
       "khong thay may khach"},
      {"past date change",
       kHetHan,
       {{"id", a}, {"het_han", "2001-01-01T00:00"}},
       "ngay het han da qua"},
      {"malformed date change",
       kHetHan,
       {{"id", a}, {"het_han", "mai"}},
       "ngay het han khong dung dang nam-thang-ngay gio:phut"},
      {"date missing", kHetHan, {{"id", a}}, "khong thay ngay het han"},
  };
  for (const auto& c : bang) {
    web::TraLoi w = chay(c.xuLy, post("/x", c.form));
    EXPECT_EQ(w.trangThai, 303) << c.moTa;
    EXPECT_EQ(thongBao(w), "Loi: " + c.loi) << c.moTa;
  }
  EXPECT_EQ(cfg.Peers.size(), 2u);
  EXPECT_FALSE(may(hetHan).Bat);
  EXPECT_TRUE(may(a).Bat);
  EXPECT_FALSE(may(a).HetHan.has_value());
}

TEST_F(ThongBao, AFullAddressRangeIsTold) {
  for (int i = 2; i <= 254; ++i) {
    MayKhach m;
    m.Id = "m" + std::to_string(i);
    m.DiaChiVPN = "10.0.0." + std::to_string(i);
    cfg.Peers.push_back(m);
  }
  cfg.DiaChiMC = "10.0.0.1";
  web::TraLoi w = chay(kThem, post("/them", {{"ten", "Thua"}}));
  EXPECT_EQ(thongBao(w), "Loi: het dia chi VPN trong dai");
  EXPECT_EQ(cfg.Peers.size(), 253u);
}

TEST_F(ThongBao, AChangeWhoseApplyFailsIsKeptAndTheApplyErrorTold) {
  cai(kWg);
  cai(kSc);
  kichBan(kSc, "SERVICE_NAME: WireGuardTunnel$rededo\nSTATE : 4 RUNNING\n");
  kichBan(kWg, "", "giao dien hong", 1);
  web::TraLoi w = chay(kThem, post("/them", {{"ten", "Moi"}}));
  EXPECT_EQ(cfg.Peers.size(), 1u) << "the add itself stands";
  EXPECT_EQ(thongBao(w).rfind("Loi: syncconf loi: ", 0), 0u) << thongBao(w);
  EXPECT_TRUE(co(thongBao(w), "giao dien hong"));

  std::string id = cfg.Peers[0].Id;
  w = chay(kTat, post("/tat", {{"id", id}}));
  EXPECT_FALSE(may(id).Bat);
  EXPECT_EQ(thongBao(w).rfind("Loi: syncconf loi: ", 0), 0u) << thongBao(w);

  kichBan(kWg, "");
  EXPECT_EQ(tieuDe(chay(kBat, post("/bat", {{"id", id}})), "Location"), "/");
  EXPECT_EQ(tieuDe(chay(kXoa, post("/xoa", {{"id", id}})), "Location"), "/");
}

TEST_F(ThongBao, ErrorNoticesTakeTheErrorStyleOthersTheSuccessBox) {
  const struct {
    const char* tb;
    const char* the;
  } cac[] = {
      {"Loi%3A+thieu+ten", "<div class=\"toast loi\" role=\"alert\">Loi: thieu ten</div>"},
      {"Loi%3A", "<div class=\"toast loi\" role=\"alert\">Loi:</div>"},
      {"Da+cap+nhat", "<div class=\"toast\">Da cap nhat</div>"},
      {"loi%3A+chu+thuong", "<div class=\"toast\">loi: chu thuong</div>"},
      {"+Loi%3A+sau+khoang+trang", "<div class=\"toast\"> Loi: sau khoang trang</div>"},
  };
  for (const auto& c : cac) {
    std::string tb = web::giaiMaPhanTram(c.tb, true);
    std::string html = bang(web::duongDanThongBao(trongPhien(get("/")), tb));
    EXPECT_TRUE(co(html, c.the)) << c.tb;
  }
  EXPECT_FALSE(co(bang("/"), "class=\"toast"));
}

TEST_F(ThongBao, TheViewPageSetsChangesAndClearsTheDate) {
  std::string id = them("A");
  std::string html;
  {
    web::TraLoi w;
    web::xuLyXem(ud, get("/xem?id=" + id), w);
    html = w.than;
  }
  EXPECT_TRUE(co(html, "<form method=\"post\" action=\"/hethan\""));
  EXPECT_TRUE(co(html, "name=\"het_han\" step=\"1\" value=\"\""));
  EXPECT_FALSE(co(html, "Bỏ hạn")) << "nothing to clear";

  web::TraLoi w = chay(kHetHan, post("/hethan", {{"id", id}, {"het_han", "2999-03-04T05:06"}}));
  EXPECT_EQ(tieuDe(w, "Location"), "/");
  ASSERT_TRUE(may(id).HetHan.has_value());
  EXPECT_EQ(giaTriONgay(*may(id).HetHan), "2999-03-04T05:06");
  EXPECT_EQ(may(id).HetHan->lechGiay, lechMuiGioMay(mt)(*may(id).HetHan))
      << "local time of that date";

  web::xuLyXem(ud, get("/xem?id=" + id), w);
  EXPECT_TRUE(co(w.than, "name=\"het_han\" step=\"1\" value=\"2999-03-04T05:06\""));
  EXPECT_TRUE(co(w.than, "Hạn dùng đến 04/03/2999 05:06"));
  EXPECT_TRUE(co(w.than, ">Bỏ hạn</button>"));
  EXPECT_TRUE(co(bang("/"), "Hạn dùng đến 04/03/2999 05:06"));

  // The clear button wins over a date sent with it.
  w = chay(kHetHan, post("/hethan", {{"id", id}, {"het_han", "2999-01-01T00:00"}, {"bo", "1"}}));
  EXPECT_EQ(tieuDe(w, "Location"), "/");
  EXPECT_FALSE(may(id).HetHan.has_value());
  EXPECT_FALSE(co(bang("/"), "Hạn dùng đến"));
}

TEST_F(ThongBao, AddTakesAnOptionalDate) {
  web::TraLoi w = chay(kThem, post("/them", {{"ten", "A"}, {"het_han", ""}}));
  EXPECT_EQ(tieuDe(w, "Location"), "/");
  w = chay(kThem, post("/them", {{"ten", "B"}, {"het_han", "2999-12-31T23:59"}}));
  EXPECT_EQ(tieuDe(w, "Location"), "/");
  ASSERT_EQ(cfg.Peers.size(), 2u);
  EXPECT_FALSE(cfg.Peers[0].HetHan.has_value());
  ASSERT_TRUE(cfg.Peers[1].HetHan.has_value());
  EXPECT_EQ(hienThiNgay(*cfg.Peers[1].HetHan), "31/12/2999 23:59");
  EXPECT_TRUE(co(kiem_thu::docHet(file("rededo.json")), "\"het_han\": \"2999-12-31T23:59:00"));
}

TEST_F(ThongBao, TheDashboardMarksClientsLockedByTheirDate) {
  std::string hetHan = them("Het han");
  std::string tuTay = them("Khoa tay");
  std::string conHan = them("Con han");
  {
    timMayKhach(cfg, hetHan)->HetHan = ThoiDiem::docRfc3339("2020-01-01T00:00:00+07:00").giaTri;
    timMayKhach(cfg, hetHan)->Bat = false;
    timMayKhach(cfg, tuTay)->HetHan = ThoiDiem::docRfc3339("2999-01-01T00:00:00+07:00").giaTri;
    timMayKhach(cfg, tuTay)->Bat = false;
    timMayKhach(cfg, conHan)->HetHan = ThoiDiem::docRfc3339("2999-01-01T00:00:00+07:00").giaTri;
  }
  std::string html = bang("/");
  auto dong = [&](const std::string& ten) {
    size_t dau = html.find("<b>" + ten + "</b>");
    EXPECT_NE(dau, std::string::npos) << ten;
    return html.substr(dau, html.find("</tr>", dau) - dau);
  };
  EXPECT_TRUE(co(dong("Het han"), "<span class=\"badge hethan\">Hết hạn</span>"));
  EXPECT_TRUE(co(dong("Het han"), "Hạn dùng đến 01/01/2020 00:00"));
  EXPECT_FALSE(co(dong("Het han"), "Đã khóa"));
  EXPECT_TRUE(co(dong("Khoa tay"), "Đã khóa"));
  EXPECT_FALSE(co(dong("Khoa tay"), "badge hethan"));
  EXPECT_FALSE(co(dong("Con han"), "badge hethan"));
  EXPECT_TRUE(co(dong("Con han"), "Offline"));
}

}  // namespace
