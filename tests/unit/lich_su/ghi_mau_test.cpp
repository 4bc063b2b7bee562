// What one sample records: byte increments across counter resets and
// restarts of the program, sessions at their three-minute edges, hours and
// local days, ageing out, deleted clients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lich_su/kho_lich_su.h"
#include "lich_su/kho_lich_su_gia.h"

namespace {

using kiem_thu::PeerGia;

class GhiMau : public kiem_thu::KhoLichSuGia {
 protected:
  void SetUp() override {
    KhoLichSuGia::SetUp();
    mo();
  }
  // The client's bytes in the hour that starts at kMoc.
  lich_su::LuuLuong gioDau(const std::string& id) {
    KetQua<std::vector<lich_su::CotLuuLuong>> kq = kho->theoGio(id, kMoc, kMoc + 3600);
    EXPECT_FALSE(kq.loi);
    return kq.giaTri.empty() ? lich_su::LuuLuong{} : kq.giaTri[0].luuLuong;
  }
  std::vector<lich_su::PhienKetNoi> phien(const std::string& id) {
    KetQua<std::vector<lich_su::PhienKetNoi>> kq = kho->phienGanNhat(id, 50);
    EXPECT_FALSE(kq.loi);
    return kq.giaTri;
  }
};

// The counters of successive samples, and the traffic they add up to.
struct CaseDem {
  const char* ten;
  std::vector<int64_t> boDem;
  int64_t tong;
};

TEST_F(GhiMau, IncrementsAddUpAcrossCounterResets) {
  const CaseDem cases[] = {
      {"grows", {100, 250, 400}, 400},
      {"unchanged", {100, 100, 100}, 100},
      {"reset then grows", {100, 300, 50, 80}, 380},
      {"reset to zero", {500, 0, 0}, 500},
      {"two resets", {1000, 10, 5, 7}, 1017},
  };
  int so = 0;
  for (const CaseDem& c : cases) {
    std::string id = "c" + std::to_string(++so);
    int64_t t = kMoc;
    for (int64_t n : c.boDem) {
      mau(t, {may(id)}, {{"KHOA-" + id, 0, n, 2 * n}});
      t += 60;
    }
    lich_su::LuuLuong ll = gioDau(id);
    EXPECT_EQ(ll.nhan, c.tong) << c.ten;
    EXPECT_EQ(ll.gui, 2 * c.tong) << c.ten;
  }
}

TEST_F(GhiMau, ARestartOfTheProgramDoesNotCountTheCounterAgain) {
  mau(kMoc, {may("a")}, {{"KHOA-a", kMoc, 1000, 10}});
  mo();
  mau(kMoc + 60, {may("a")}, {{"KHOA-a", kMoc, 1500, 10}});
  EXPECT_EQ(gioDau("a").nhan, 1500);
  EXPECT_EQ(kho->tongTuDauThang(kMoc)["a"].nhan, 1500);
  EXPECT_EQ(kho->lanCuoiThay()["a"], kMoc);
}

TEST_F(GhiMau, APeerAbsentFromTheStatusKeepsItsCounters) {
  mau(kMoc, {may("a")}, {{"KHOA-a", 0, 1000, 0}});
  mau(kMoc + 60, {may("a")}, {});  // locked: out of the tunnel
  mau(kMoc + 120, {may("a")}, {{"KHOA-a", 0, 1200, 0}});
  EXPECT_EQ(gioDau("a").nhan, 1200);
}

TEST_F(GhiMau, AStatusThatWasNotReadRecordsNothing) {
  mau(kMoc, {may("a")}, {{"KHOA-a", kMoc, 1000, 0}});
  TrangThaiWG tat;  // dangChay false
  ASSERT_FALSE(kho->ghiMau(kMoc + 60, {}, tat));
  KetQua<std::optional<lich_su::MayTrongLichSu>> m = kho->may("a");
  ASSERT_TRUE(m.giaTri);
  EXPECT_FALSE(m.giaTri->daXoa);
}

// A handshake at kMoc, a second one dHandshake later, a sample dSample after
// that: one session or two, and whether the last is still open.
struct CasePhien {
  const char* ten;
  int64_t batTay2;  // seconds after the first handshake
  int64_t mauSau;   // the last sample, seconds after the second handshake
  size_t soPhien;
  bool moCuoi;
};

TEST_F(GhiMau, SessionsStartAndEndAtTheThreeMinuteEdges) {
  const CasePhien cases[] = {
      {"within three minutes: one session", 180, 0, 1, true},
      {"just after: a new session", 181, 0, 2, true},
      {"three minutes after the last: still open", 120, 180, 1, true},
      {"a second more: ended", 120, 181, 1, false},
  };
  int so = 0;
  for (const CasePhien& c : cases) {
    std::string id = "p" + std::to_string(++so);
    const std::string khoa = "KHOA-" + id;
    mau(kMoc, {may(id)}, {{khoa, kMoc, 10, 10, "1.2.3.4:5"}});
    int64_t h2 = kMoc + c.batTay2;
    mau(h2, {may(id)}, {{khoa, h2, 20, 20, "6.7.8.9:10"}});
    if (c.mauSau) mau(h2 + c.mauSau, {may(id)}, {{khoa, h2, 20, 20, "6.7.8.9:10"}});
    std::vector<lich_su::PhienKetNoi> ds = phien(id);
    ASSERT_EQ(ds.size(), c.soPhien) << c.ten;
    EXPECT_EQ(ds[0].dangMo, c.moCuoi) << c.ten;
    EXPECT_EQ(ds[0].ketThuc, c.moCuoi ? h2 : h2 + lich_su::kGiayHetPhien) << c.ten;
    if (c.soPhien == 2) {
      // Newest first; the first ended three minutes after its handshake.
      EXPECT_EQ(ds[0].batDau, h2) << c.ten;
      EXPECT_EQ(ds[1].batDau, kMoc) << c.ten;
      EXPECT_FALSE(ds[1].dangMo) << c.ten;
      EXPECT_EQ(ds[1].ketThuc, kMoc + lich_su::kGiayHetPhien) << c.ten;
      EXPECT_EQ(ds[1].diemCuoi, std::vector<std::string>{"1.2.3.4:5"}) << c.ten;
    } else {
      EXPECT_EQ(ds[0].batDau, kMoc) << c.ten;
      EXPECT_EQ(ds[0].diemCuoi, (std::vector<std::string>{"1.2.3.4:5", "6.7.8.9:10"})) << c.ten;
      EXPECT_EQ(ds[0].luuLuong.nhan, 20) << c.ten;
    }
  }
}

TEST_F(GhiMau, AnOpenSessionEndsAlsoWhenThePeerLeavesTheTunnelAndSurvivesRestarts) {
  mau(kMoc, {may("a")}, {{"KHOA-a", kMoc, 10, 10}});
  mo();  // the open session is taken up again
  mau(kMoc + 100, {may("a")}, {{"KHOA-a", kMoc + 100, 30, 10}});
  mau(kMoc + 400, {may("a")}, {});
  std::vector<lich_su::PhienKetNoi> ds = phien("a");
  ASSERT_EQ(ds.size(), 1u);
  EXPECT_FALSE(ds[0].dangMo);
  EXPECT_EQ(ds[0].batDau, kMoc);
  EXPECT_EQ(ds[0].ketThuc, kMoc + 100 + lich_su::kGiayHetPhien);
  EXPECT_EQ(ds[0].luuLuong.nhan, 30);
  EXPECT_EQ(ds[0].luuLuong.gui, 10);
}

TEST_F(GhiMau, HoursAreUtcAndDaysStartAtLocalMidnight) {
  mt.lech = 7 * 3600;  // local midnight is 17:00 UTC
  mo();
  const int64_t nuaDem = kMoc + 17 * 3600;
  mau(nuaDem - 7200, {may("a")}, {{"KHOA-a", 0, 100, 1}});
  mau(nuaDem - 1, {may("a")}, {{"KHOA-a", 0, 300, 2}});  // the last second of a day
  mau(nuaDem, {may("a")}, {{"KHOA-a", 0, 700, 4}});      // the first of the next

  KetQua<std::vector<lich_su::CotLuuLuong>> gio = kho->theoGio("a", nuaDem - 7200, nuaDem + 3600);
  ASSERT_FALSE(gio.loi);
  ASSERT_EQ(gio.giaTri.size(), 3u);
  EXPECT_EQ(gio.giaTri[0].batDau, nuaDem - 7200);
  EXPECT_EQ(gio.giaTri[0].luuLuong.nhan, 100);
  EXPECT_EQ(gio.giaTri[1].luuLuong.nhan, 200);
  EXPECT_EQ(gio.giaTri[2].luuLuong.nhan, 400);

  const int64_t homQua = nuaDem - 86400;
  KetQua<std::vector<lich_su::CotLuuLuong>> ngay = kho->theoNgay("a", homQua, nuaDem + 2 * 86400);
  ASSERT_FALSE(ngay.loi);
  ASSERT_EQ(ngay.giaTri.size(), 3u);  // empty days included
  EXPECT_EQ(ngay.giaTri[0].batDau, homQua);
  EXPECT_EQ(ngay.giaTri[0].luuLuong.nhan, 300);
  EXPECT_EQ(ngay.giaTri[1].batDau, nuaDem);
  EXPECT_EQ(ngay.giaTri[1].luuLuong.nhan, 400);
  EXPECT_EQ(ngay.giaTri[2].luuLuong.nhan, 0);

  EXPECT_EQ(kho->tongKhoang("a", nuaDem, nuaDem + 86400).giaTri.nhan, 400);
  EXPECT_EQ(kho->tongKhoang("a", homQua, nuaDem + 86400).giaTri.gui, 4);
  // The dashboard's month from memory, the same after a restart.
  EXPECT_EQ(kho->tongTuDauThang(nuaDem)["a"].nhan, 400);
  mo();
  EXPECT_EQ(kho->tongTuDauThang(nuaDem)["a"].nhan, 400);
  EXPECT_EQ(kho->tongTuDauThang(homQua)["a"].nhan, 700);
}

// Memory holds the traffic of the current local month only: the first
// sample of a month starts it from zero, an earlier month is summed from the
// daily rows, and a restart reads the month back.
TEST_F(GhiMau, TheMonthsTotalsRollOverAtLocalMonthStartAndEarlierMonthsAreRead) {
  mt.lech = 7 * 3600;
  const int64_t dauThang6 = kMoc - 7 * 3600;        // 2026-06-01 00:00 at UTC+7
  const int64_t dauThang5 = 1777593600 - 7 * 3600;  // 2026-05-01 00:00 at UTC+7
  mau(dauThang6 - 60, {may("a")}, {{"KHOA-a", 0, 100, 1}});
  EXPECT_TRUE(kho->tongTuDauThang(dauThang6).empty()) << "June has had no sample yet";
  EXPECT_EQ(kho->tongTuDauThang(dauThang5)["a"].nhan, 100);
  mau(dauThang6 + 60, {may("a")}, {{"KHOA-a", 0, 250, 1}});
  EXPECT_EQ(kho->tongTuDauThang(dauThang6)["a"].nhan, 150);
  EXPECT_EQ(kho->tongTuDauThang(dauThang6)["a"].gui, 0);
  EXPECT_EQ(kho->tongTuDauThang(dauThang5)["a"].nhan, 250);
  EXPECT_EQ(kho->soLieuBang(dauThang6)->thangCua("a"), 150);
  EXPECT_EQ(kho->soLieuBang(dauThang5)->thangCua("a"), 251);
  mo();
  EXPECT_EQ(kho->tongTuDauThang(dauThang6)["a"].nhan, 150);
  EXPECT_EQ(kho->soLieuBang(dauThang6)->thangCua("a"), 150);
}

// The dashboard's figures are handed out shared: the same until a sample
// changes them, and a copy already handed out never changes under its reader.
TEST_F(GhiMau, TheDashboardsFiguresAreSharedUntilASampleChangesThem) {
  mau(kMoc, {may("a")}, {{"KHOA-a", kMoc, 100, 0}});
  std::shared_ptr<const lich_su::SoLieuBang> truoc = kho->soLieuBang(kMoc);
  EXPECT_EQ(kho->soLieuBang(kMoc).get(), truoc.get());
  mau(kMoc + 60, {may("a")}, {{"KHOA-a", kMoc, 100, 0}});  // nothing new
  EXPECT_EQ(kho->soLieuBang(kMoc).get(), truoc.get());
  mau(kMoc + 120, {may("a"), may("b")},
      {{"KHOA-a", kMoc + 100, 300, 0}, {"KHOA-b", kMoc + 110, 5, 0}});
  std::shared_ptr<const lich_su::SoLieuBang> sau = kho->soLieuBang(kMoc);
  EXPECT_NE(sau.get(), truoc.get());
  EXPECT_EQ(truoc->lanCuoi->at("a"), kMoc);
  EXPECT_EQ(truoc->lanCuoi->count("b"), 0u);
  EXPECT_EQ(truoc->thangCua("a"), 100);
  EXPECT_EQ(sau->lanCuoi->at("a"), kMoc + 100);
  EXPECT_EQ(sau->lanCuoi->at("b"), kMoc + 110);
  EXPECT_EQ(sau->thangCua("a"), 300);
}

TEST_F(GhiMau, RowsAgeOutHoursAfter90DaysDaysAfterTwoYears) {
  mau(kMoc, {may("a")}, {{"KHOA-a", kMoc, 100, 0}});
  const int64_t ngay = 86400;
  // Old rows go with the first sample an ageing period after the last drop.
  mau(kMoc + 90 * ngay, {may("a")}, {{"KHOA-a", kMoc, 100, 0}});
  EXPECT_EQ(kho->theoGio("a", kMoc, kMoc + 3600).giaTri[0].luuLuong.nhan, 100);
  mau(kMoc + 90 * ngay + 3600, {may("a")}, {{"KHOA-a", kMoc, 100, 0}});
  EXPECT_EQ(kho->theoGio("a", kMoc, kMoc + 3600).giaTri[0].luuLuong.nhan, 0);
  EXPECT_EQ(kho->tongKhoang("a", kMoc, kMoc + ngay).giaTri.nhan, 100);
  EXPECT_EQ(phien("a").size(), 1u);

  mau(kMoc + 731 * ngay, {may("a")}, {{"KHOA-a", kMoc, 100, 0}});
  EXPECT_EQ(kho->tongKhoang("a", kMoc, kMoc + ngay).giaTri.nhan, 0);
  EXPECT_TRUE(phien("a").empty());
}

TEST_F(GhiMau, ADeletedClientKeepsItsHistoryUntilItAgesOut) {
  mau(kMoc, {may("a", "Kế toán"), may("b")}, {{"KHOA-a", kMoc, 100, 5}});
  mau(kMoc + 60, {may("b")}, {});
  EXPECT_TRUE(phien("a")[0].dangMo);  // three minutes not yet passed
  mau(kMoc + 400, {may("b")}, {});
  KetQua<std::optional<lich_su::MayTrongLichSu>> m = kho->may("a");
  ASSERT_FALSE(m.loi);
  ASSERT_TRUE(m.giaTri);
  EXPECT_EQ(m.giaTri->ten, "Kế toán");
  EXPECT_TRUE(m.giaTri->daXoa);
  EXPECT_EQ(gioDau("a").nhan, 100);
  EXPECT_EQ(phien("a").size(), 1u);
  EXPECT_FALSE(phien("a")[0].dangMo);  // its session still ended
  EXPECT_EQ(kho->lanCuoiThay()["a"], kMoc);
  EXPECT_FALSE(kho->may("b").giaTri->daXoa);

  // Everything aged out: the client is forgotten.
  mau(kMoc + 731 * 86400, {may("b")}, {});
  EXPECT_FALSE(kho->may("a").giaTri);
  EXPECT_EQ(kho->lanCuoiThay().count("a"), 0u);
  EXPECT_TRUE(kho->may("b").giaTri);
}

TEST_F(GhiMau, ARenamedClientKeepsItsHistoryUnderItsNewName) {
  mau(kMoc, {may("a", "Cũ")}, {{"KHOA-a", 0, 100, 0}});
  mau(kMoc + 60, {may("a", "Mới")}, {{"KHOA-a", 0, 150, 0}});
  EXPECT_EQ(kho->may("a").giaTri->ten, "Mới");
  EXPECT_EQ(gioDau("a").nhan, 150);
}

TEST_F(GhiMau, TenThousandClientsInOneSample) {
  std::vector<MayKhach> ds;
  std::vector<PeerGia> peers;
  for (int i = 0; i < 10000; ++i) {
    ds.push_back(may("m" + std::to_string(i)));
    peers.push_back({ds.back().KhoaCong, kMoc, i, 1});
  }
  mau(kMoc, ds, peers);
  for (PeerGia& p : peers) p.nhan += 10;
  mau(kMoc + 60, ds, peers);
  std::map<std::string, lich_su::LuuLuong> thang = kho->tongTuDauThang(kMoc);
  EXPECT_EQ(thang.size(), 10000u);
  EXPECT_EQ(thang["m9999"].nhan, 9999 + 10);
  EXPECT_EQ(kho->lanCuoiThay().size(), 10000u);
}

// A sample that changes thousands of clients lays the memory out afresh
// after it: every view, session and figure comes through, and figures handed
// out before keep theirs.
TEST_F(GhiMau, ASampleOfThousandsKeepsEveryViewWhenTheMemoryIsLaidOutAfresh) {
  const int n = static_cast<int>(lich_su::kDoiDeGon) + 200;
  std::vector<MayKhach> ds;
  std::vector<PeerGia> peers;
  for (int i = 0; i < n; ++i) {
    const std::string id = "m" + std::to_string(i);
    ds.push_back(may(id));
    peers.push_back({"KHOA-" + id, kMoc, 100 + i, 0, "203.0.113.7:" + std::to_string(i)});
  }
  mau(kMoc, ds, peers);
  std::shared_ptr<const lich_su::SoLieuBang> truoc = kho->soLieuBang(kMoc);
  for (PeerGia& p : peers) {
    p.batTay = kMoc + 50;
    p.nhan += 1000;
  }
  mau(kMoc + 60, ds, peers);
  // Nothing new: nothing added twice.
  mau(kMoc + 120, ds, peers);
  for (int i : {0, n / 2, n - 1}) {
    const std::string id = "m" + std::to_string(i);
    EXPECT_EQ(gioDau(id).nhan, 1100 + i) << id;
    EXPECT_EQ(kho->tongTuDauThang(kMoc)[id].nhan, 1100 + i) << id;
    EXPECT_EQ(kho->lanCuoiThay()[id], kMoc + 50) << id;
    EXPECT_EQ(kho->soLieuBang(kMoc)->thangCua(id), 1100 + i) << id;
    EXPECT_EQ(truoc->thangCua(id), 100 + i) << id;
    EXPECT_EQ(truoc->lanCuoi->at(id), kMoc) << id;
    std::vector<lich_su::PhienKetNoi> ps = phien(id);
    ASSERT_EQ(ps.size(), 1u) << id;
    EXPECT_TRUE(ps[0].dangMo);
    EXPECT_EQ(ps[0].luuLuong.nhan, 1100 + i);
    EXPECT_EQ(ps[0].diemCuoi, std::vector<std::string>{"203.0.113.7:" + std::to_string(i)});
  }
}

}  // namespace
