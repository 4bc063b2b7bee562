// The service's control loop with a fake request stream, its background
// task, and the log file with its rotation.
#include "dich_vu/dich_vu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "support/thu_muc_tam.h"

namespace {

namespace dv = platform::dv;
using kiem_thu::docHet;

struct Bao {
  uint32_t tinh;
  uint32_t nhan;
  bool operator==(const Bao& o) const { return tinh == o.tinh && nhan == o.nhan; }
};
std::ostream& operator<<(std::ostream& os, const Bao& b) {
  return os << "{" << b.tinh << "," << b.nhan << "}";
}

class NoiGhi : public platform::NoiBaoTrangThai {
 public:
  void bao(const platform::TrangThaiDichVu& t) override {
    ds.push_back({t.trangThai, t.dieuKhienNhan});
    EXPECT_EQ(t.maThoat, 0u);
    EXPECT_EQ(t.diemKiem, 0u);
    EXPECT_EQ(t.goiYChoMs, 0u);
  }
  std::vector<Bao> ds;
};

platform::YeuCauDieuKhien yeuCau(uint32_t lenh) {
  platform::YeuCauDieuKhien y;
  y.lenh = lenh;
  y.hienTai.trangThai = dv::kDangChay;
  y.hienTai.dieuKhienNhan = dv::kNhanDung | dv::kNhanTatMay;
  return y;
}

// Log lines without their date and time.
std::vector<std::string> dongNhatKy(const std::string& noiDung) {
  std::vector<std::string> ds;
  size_t dau = 0;
  for (size_t cuoi; (cuoi = noiDung.find('\n', dau)) != std::string::npos; dau = cuoi + 1) {
    ds.push_back(noiDung.substr(dau + 20, cuoi - dau - 20));
  }
  return ds;
}

// The data folder exists: main has taken it over before the service runs.
class DichVuTest : public kiem_thu::ThuMucDuLieuTam {
 protected:
  DieuKhienWG wg{mt, so};
};

TEST_F(DichVuTest, ExecuteAnswersEachControl) {
  const Bao batDau{dv::kDangBatDau, 0}, chay{dv::kDangChay, 5}, dangDung{dv::kDangDung, 0};
  struct Ca {
    const char* ten;
    std::vector<uint32_t> lenh;
    bool dongLuong;  // the stream ends after these requests
    std::vector<Bao> bao;
    std::vector<std::string> nhatKy;
  } bang[] = {
      {"dung",
       {1},
       false,
       {batDau, chay, dangDung},
       {"ZEK VPN: dich vu khoi dong", "ZEK VPN: dich vu dung"}},
      {"tat may",
       {5},
       false,
       {batDau, chay, dangDung},
       {"ZEK VPN: dich vu khoi dong", "ZEK VPN: dich vu dung"}},
      {"hoi roi dung",
       {4, 1},
       false,
       {batDau, chay, chay, dangDung},
       {"ZEK VPN: dich vu khoi dong", "ZEK VPN: dich vu dung"}},
      {"lenh khac bi bo qua", {2, 3, 10}, true, {batDau, chay}, {"ZEK VPN: dich vu khoi dong"}},
      {"sau dung khong xu ly nua",
       {1, 4},
       false,
       {batDau, chay, dangDung},
       {"ZEK VPN: dich vu khoi dong", "ZEK VPN: dich vu dung"}},
  };
  for (const Ca& ca : bang) {
    std::remove(file("nhat_ky.txt").c_str());
    std::promise<void> daChay;
    dichVu xuLy(mt, [&](web::TinHieuDung&) { daChay.set_value(); });
    platform::LuongYeuCau luong;
    for (uint32_t l : ca.lenh) luong.gui(yeuCau(l));
    if (ca.dongLuong) luong.dong();
    NoiGhi noi;
    platform::KetQuaThucThi kq = xuLy.Execute({"REDEDO"}, luong, noi);
    EXPECT_FALSE(kq.maRieng) << ca.ten;
    EXPECT_EQ(kq.maThoat, 0u) << ca.ten;
    EXPECT_EQ(noi.ds, ca.bao) << ca.ten;
    EXPECT_EQ(daChay.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << ca.ten;
    // The file is closed on return: a later line stays out of it.
    mt.ghiNhatKy({"sau khi dung"});
    EXPECT_EQ(dongNhatKy(docHet(file("nhat_ky.txt"))), ca.nhatKy) << ca.ten;
  }
}

TEST_F(DichVuTest, StopEndsTheBackgroundWorkOrLeavesItAfterTheWait) {
  struct Ca {
    const char* ten;
    bool ngheLenhDung;  // the work ends when told to
    bool conChay;
  } bang[] = {{"nghe lenh dung", true, false}, {"treo", false, true}};
  for (const Ca& ca : bang) {
    std::promise<void> thaRa;
    std::shared_future<void> cho = thaRa.get_future().share();
    auto xong = std::make_shared<std::promise<bool>>();
    bool ngheLenhDung = ca.ngheLenhDung;
    dichVu xuLy(
        mt,
        [cho, xong, ngheLenhDung](web::TinHieuDung& dung) {
          bool daDung = ngheLenhDung ? dung.cho(std::chrono::seconds(30)) : false;
          if (!ngheLenhDung) cho.wait();
          xong->set_value(daDung);
        },
        std::chrono::milliseconds(300));
    platform::LuongYeuCau luong;
    luong.gui(yeuCau(dv::kLenhDung));
    NoiGhi noi;
    auto t0 = std::chrono::steady_clock::now();
    xuLy.Execute({}, luong, noi);
    auto da = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(noi.ds.back(), (Bao{dv::kDangDung, 0})) << ca.ten;
    EXPECT_EQ(xuLy.nenConChay(), ca.conChay) << ca.ten;
    EXPECT_LT(da, std::chrono::seconds(10)) << ca.ten;
    if (ca.conChay) {
      EXPECT_GE(da, std::chrono::milliseconds(300)) << ca.ten;
    }
    thaRa.set_value();
    auto ketQua = xong->get_future();
    ASSERT_EQ(ketQua.wait_for(std::chrono::seconds(10)), std::future_status::ready) << ca.ten;
    EXPECT_EQ(ketQua.get(), ca.ngheLenhDung) << ca.ten;
  }
}

TEST_F(DichVuTest, BackgroundTaskLogsFailuresAndServesAfterAFailedApply) {
  struct Ca {
    Loi apDung, web;
    std::vector<std::string> nhatKy;
  } bang[] = {
      {Loi(), Loi(), {}},
      {Loi("syncconf loi: exit status 1 - x"),
       Loi(),
       {"Canh bao ap dung: syncconf loi: exit status 1 - x"}},
      {Loi(),
       Loi("nghe 127.0.0.1:8777: dia chi dang dung"),
       {"Web dung: nghe 127.0.0.1:8777: dia chi dang dung"}},
      {Loi("a"), Loi("b"), {"Canh bao ap dung: a", "Web dung: b"}},
  };
  for (const Ca& ca : bang) {
    mt.xoaNhatKy();
    bool webDaChay = false;
    web::TinHieuDung dung;
    chayNen(mt,
            {[&] { return ca.apDung; },
             [&](web::TinHieuDung&) {
               webDaChay = true;
               return ca.web;
             }},
            wg, dung);
    EXPECT_TRUE(webDaChay);
    // The apply runs beside the web: their lines come in either order.
    std::vector<std::string> dong = mt.dongNhatKy();
    std::sort(dong.begin(), dong.end());
    EXPECT_EQ(dong, ca.nhatKy);
  }
}

TEST_F(DichVuTest, AStopBeforeTheWebLeavesItUnstartedButTheApplyRuns) {
  web::TinHieuDung dung;
  dung.dung();
  bool apDungDaChay = false, webDaChay = false;
  chayNen(mt,
          {[&] {
             apDungDaChay = true;
             return Loi();
           },
           [&](web::TinHieuDung&) {
             webDaChay = true;
             return Loi();
           }},
          wg, dung);
  EXPECT_TRUE(apDungDaChay);
  EXPECT_FALSE(webDaChay);
  EXPECT_FALSE(wg.dangApDungDau());
}

// A WireGuard tool that hangs at the start must not keep the page down: the
// web starts while the first apply still runs, the dashboard's mark is on
// until it ends, and the task ends only once it has.
TEST_F(DichVuTest, TheWebStartsWhileTheFirstApplyStillRuns) {
  std::promise<void> webDaBatDau;
  std::future<void> choWeb = webDaBatDau.get_future();
  bool apDungThayWeb = false, webThayDau = false;
  web::TinHieuDung dung;
  chayNen(mt,
          {[&] {
             // The old order ran the web only after this: then it times out.
             apDungThayWeb = choWeb.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
             return Loi();
           },
           [&](web::TinHieuDung&) {
             webThayDau = wg.dangApDungDau();
             webDaBatDau.set_value();
             return Loi();
           }},
          wg, dung);
  EXPECT_TRUE(apDungThayWeb);
  EXPECT_TRUE(webThayDau);
  EXPECT_FALSE(wg.dangApDungDau());
}

// At opening a file above 5 MiB is moved aside and one of exactly 5 MiB
// stays; then the first line that takes it past 5 MiB moves it too.
TEST_F(DichVuTest, LogAboveFiveMebibytesMovesToTheOldGeneration) {
  struct Ca {
    size_t kichThuoc;
    bool xoayKhiMo;    // moved aside at opening
    bool xoaySauDong;  // moved aside by the line written after
  } bang[] = {
      {5242880, false, true}, {5242881, true, false}, {5242876, false, false}, {0, false, false}};
  for (const Ca& ca : bang) {
    kiem_thu::ghiHet(file("nhat_ky.txt.cu"), "the he cu\n");
    kiem_thu::ghiHet(file("nhat_ky.txt"), std::string(ca.kichThuoc, 'x'));
    std::unique_ptr<FileNhatKy> f = moNhatKy(mt);
    ASSERT_TRUE(f) << ca.kichThuoc;
    std::string hien = docHet(file("nhat_ky.txt")), cu = docHet(file("nhat_ky.txt.cu"));
    // Sizes and ends only: a failure must not print megabytes.
    EXPECT_EQ(hien.size(), ca.xoayKhiMo ? 0 : ca.kichThuoc) << ca.kichThuoc;
    EXPECT_EQ(cu.size(), ca.xoayKhiMo ? ca.kichThuoc : 10) << ca.kichThuoc;
    ASSERT_TRUE(f->ghi("moi\n")) << ca.kichThuoc;
    f.reset();
    hien = docHet(file("nhat_ky.txt"));
    cu = docHet(file("nhat_ky.txt.cu"));
    if (ca.xoaySauDong) {
      EXPECT_EQ(hien, "");
      EXPECT_EQ(cu.size(), ca.kichThuoc + 4) << ca.kichThuoc;
      EXPECT_EQ(cu.substr(ca.kichThuoc), "moi\n") << ca.kichThuoc;
    } else {
      size_t truoc = ca.xoayKhiMo ? 0 : ca.kichThuoc;
      EXPECT_EQ(hien.size(), truoc + 4) << ca.kichThuoc;
      EXPECT_EQ(hien.substr(truoc), "moi\n") << ca.kichThuoc;
    }
  }
}

TEST_F(DichVuTest, LogThatCannotBeOpenedGivesNothingAndTheServiceRunsOn) {
  std::filesystem::create_directories(std::filesystem::u8path(file("nhat_ky.txt")));
  EXPECT_FALSE(moNhatKy(mt));
  dichVu xuLy(mt, [](web::TinHieuDung&) {});
  platform::LuongYeuCau luong;
  luong.gui(yeuCau(dv::kLenhDung));
  NoiGhi noi;
  xuLy.Execute({}, luong, noi);
  EXPECT_EQ(noi.ds.size(), 3u);
}

}  // namespace
