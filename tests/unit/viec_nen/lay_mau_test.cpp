// The sampler: a status read once a period, every status a dashboard load
// reads taken as a sample too, and nothing taken once it has ended.
#include "viec_nen/lay_mau.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "data/may_khach.h"
#include "lich_su/kho_lich_su.h"
#include "wg/cong_cu_gia.h"

namespace {

using namespace std::chrono_literals;

class LayMau : public kiem_thu::CongCuGia {
 protected:
  void SetUp() override {
    CongCuGia::SetUp();
    if (boQua) return;
    ASSERT_FALSE(so.napCauHinh());
    KetQua<MayKhach> m = themMayKhach(so, "Cong ty A", "");
    ASSERT_FALSE(m.loi);
    id = m.giaTri.Id;
    khoa = m.giaTri.KhoaCong;
    cai(kWg);
    dump(100);
  }
  void dump(int64_t nhan) {
    kichBan(kWg, "PRIV\tPUB\t51820\toff\n" + khoa + "\t(none)\t1.2.3.4:5\t10.0.0.2/32\t" +
                     std::to_string(kBatTay) + "\t" + std::to_string(nhan) + "\t7\toff\n");
  }
  // Waits up to 10 s for the month's received bytes of the client to be n.
  bool choNhan(lich_su::KhoLichSu& kho, int64_t n) {
    auto het = std::chrono::steady_clock::now() + 10s;
    while (kho.tongTuDauThang(0)[id].nhan != n) {
      if (std::chrono::steady_clock::now() > het) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  static constexpr int64_t kBatTay = 1780272000;
  std::string id, khoa;
};

TEST_F(LayMau, SamplesOncePerPeriodFromTheStart) {
  lich_su::KhoLichSu kho(mt, duLieu());
  {
    viec_nen::ChayLayMau layMau(mt, so, wg, kho, 50ms);
    ASSERT_TRUE(choNhan(kho, 100));
    dump(250);
    ASSERT_TRUE(choNhan(kho, 250));
  }
  EXPECT_EQ(kho.lanCuoiThay()[id], kBatTay);
  ASSERT_EQ(kho.phienGanNhat(id, 5).giaTri.size(), 1u);
  EXPECT_EQ(kho.phienGanNhat(id, 5).giaTri[0].diemCuoi, std::vector<std::string>{"1.2.3.4:5"});
}

TEST_F(LayMau, ADashboardLoadIsASampleAndSavesTheSamplersOwnDump) {
  lich_su::KhoLichSu kho(mt, duLieu());
  viec_nen::ChayLayMau layMau(mt, so, wg, kho, 1h);
  ASSERT_TRUE(choNhan(kho, 100));  // the first sample at once
  quenLanGoi();
  dump(400);
  (void)wg.trangThaiWG();  // as the dashboard does
  ASSERT_TRUE(choNhan(kho, 400));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(cacLanGoi(kWg).size(), 1u);  // no dump of the sampler's own meanwhile
}

TEST_F(LayMau, NothingIsTakenAfterTheSamplerEnded) {
  lich_su::KhoLichSu kho(mt, duLieu());
  {
    viec_nen::ChayLayMau layMau(mt, so, wg, kho, 1h);
    ASSERT_TRUE(choNhan(kho, 100));
  }
  dump(900);
  (void)wg.trangThaiWG();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(kho.tongTuDauThang(0)[id].nhan, 100);
}

}  // namespace
