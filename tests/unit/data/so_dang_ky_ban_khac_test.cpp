// Another process's save of rededo.json (dat-lai-mat-khau run from a console
// while the service runs) is noticed by the running owner, whatever the file
// system's identity and times say; its own saves are told apart without
// reading the file back.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/may_khach.h"
#include "data/so_dang_ky.h"
#include "platform/moi_truong.h"
#include "support/thu_muc_tam.h"

namespace {

constexpr int64_t kMotMiliGiay = 1000000;
constexpr int64_t kMotNgay = 86400LL * 1000000000;

// The system with the file identities bent by sua and the reads of the
// registry's file counted.
class DanhTinhGia : public platform::MoiTruongBoc {
 public:
  using MoiTruongBoc::MoiTruongBoc;
  std::function<void(KetQua<platform::DanhTinhFile>&)> sua;
  int soLanDoc = 0;

  KetQua<platform::DanhTinhFile> danhTinhFile(const std::string& duongDan) override {
    KetQua<platform::DanhTinhFile> kq = MoiTruongBoc::danhTinhFile(duongDan);
    if (sua) sua(kq);
    return kq;
  }
  KetQua<platform::NoiDungFile> docFile(const std::string& duongDan) override {
    if (duongDan.size() >= 11 && duongDan.compare(duongDan.size() - 11, 11, "rededo.json") == 0) {
      ++soLanDoc;
    }
    return MoiTruongBoc::docFile(duongDan);
  }
};

class SoDangKyBanKhac : public kiem_thu::ThuMucDuLieuTam {
 protected:
  void SetUp() override {
    ThuMucDuLieuTam::SetUp();
    ASSERT_NO_FATAL_FAILURE(napMoi());
    cfg.AdminSalt = "SALT0000SALT0000";
    cfg.AdminHash = std::string(64, 'a');
    ASSERT_FALSE(so.luuCauHinh());
  }
  // Another process's save of new credentials of the same length, so that
  // the file keeps its size.
  void luuTuTienTrinhKhac(char kyTu) {
    SoDangKy khac(mt, duLieu());
    ASSERT_FALSE(khac.napCauHinh());
    ASSERT_FALSE(khac.thayDoi([&](CauHinh& ch) {
      ch.AdminHash = std::string(64, kyTu);
      return Loi();
    }));
  }
};

TEST_F(SoDangKyBanKhac, AnotherSaveIsNoticedWhenTheIdentityIsInDoubt) {
  struct Ca {
    const char* ten;
    std::function<void(KetQua<platform::DanhTinhFile>&)> sua;
  };
  const Ca cac[] = {
      {"the file system's own identity", nullptr},
      {"times kept in whole milliseconds",
       [](KetQua<platform::DanhTinhFile>& kq) {
         kq.giaTri.suaNano -= kq.giaTri.suaNano % kMotMiliGiay;
         kq.giaTri.doiNano -= kq.giaTri.doiNano % kMotMiliGiay;
       }},
      {"times ahead of this clock",
       [](KetQua<platform::DanhTinhFile>& kq) {
         kq.giaTri.suaNano += kMotNgay;
         kq.giaTri.doiNano += kMotNgay;
       }},
      {"no identity to be had",
       [](KetQua<platform::DanhTinhFile>& kq) { kq.loi = Loi("stat loi"); }},
      {"every version one file with one time",
       [](KetQua<platform::DanhTinhFile>& kq) {
         kq.giaTri.soFile = 7;
         kq.giaTri.suaNano = 1000000000;
         kq.giaTri.doiNano = 1000000000;
       }},
  };
  char kyTu = 'b';
  for (const Ca& ca : cac) {
    DanhTinhGia gia(mt);
    gia.sua = ca.sua;
    SoDangKy chay(gia, duLieu());
    ASSERT_FALSE(chay.napCauHinh());
    ASSERT_FALSE(themMayKhach(chay, "Truoc", "").loi) << ca.ten;
    EXPECT_FALSE(chay.dongBoTaiKhoan()) << ca.ten << ": its own save is no other version";

    luuTuTienTrinhKhac(kyTu);
    EXPECT_TRUE(chay.dongBoTaiKhoan()) << ca.ten;
    EXPECT_EQ(chay.banSao().AdminHash, std::string(64, kyTu)) << ca.ten;

    // Noticed by a change too, which then keeps the other save's credentials.
    luuTuTienTrinhKhac(++kyTu);
    ASSERT_FALSE(themMayKhach(chay, "Sau", "").loi) << ca.ten;
    SoDangKy doc(mt, duLieu());
    ASSERT_FALSE(doc.napCauHinh());
    EXPECT_EQ(doc.banSao().AdminHash, std::string(64, kyTu)) << ca.ten;
    ++kyTu;
  }
}

TEST_F(SoDangKyBanKhac, ItsOwnSavesAreNotReadBackWhenTheIdentityIsCertain) {
  DanhTinhGia gia(mt);
  SoDangKy chay(gia, duLieu());
  ASSERT_FALSE(chay.napCauHinh());
  gia.soLanDoc = 0;
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(themMayKhach(chay, "May", "").loi);
  EXPECT_FALSE(chay.dongBoTaiKhoan());
  EXPECT_EQ(gia.soLanDoc, 0);
  // Another process's save is read once, then known.
  luuTuTienTrinhKhac('c');
  EXPECT_TRUE(chay.dongBoTaiKhoan());
  EXPECT_FALSE(chay.dongBoTaiKhoan());
  EXPECT_EQ(gia.soLanDoc, 1);
}

// Two owners of one folder (the service and a console command) saving at
// the same time each write a temporary file of their own: the file in place
// is always one whole version of one of them, never a mix, and no save fails
// because the other renamed its temporary file away.
TEST_F(SoDangKyBanKhac, TwoOwnersSavingAtOnceNeverMixTheirFiles) {
  mt.tenTamThat = true;
  // Files of some size, so that the two writes overlap.
  for (int i = 0; i < 60; ++i) ASSERT_FALSE(themMayKhach(so, "May " + std::to_string(i), "").loi);
  SoDangKy khac(mt, duLieu());
  ASSERT_FALSE(khac.napCauHinh());
  std::mutex mu;
  std::vector<std::string> loi;
  auto luu = [&](SoDangKy& s, char kyTu) {
    for (int i = 0; i < 40; ++i) {
      Loi l = s.thayDoi([&](CauHinh& ch) {
        ch.AdminHash = std::string(64, kyTu);
        return Loi();
      });
      if (l) {
        std::lock_guard<std::mutex> g(mu);
        loi.push_back(l.text());
      }
    }
  };
  std::thread a([&] { luu(so, 'b'); });
  std::thread b([&] { luu(khac, 'c'); });
  for (int i = 0; i < 40; ++i) {
    SoDangKy doc(mt, duLieu());
    Loi l = doc.napCauHinh();
    ASSERT_FALSE(l) << l.text();
  }
  a.join();
  b.join();
  EXPECT_EQ(loi, std::vector<std::string>{});
  SoDangKy cuoi(mt, duLieu());
  ASSERT_FALSE(cuoi.napCauHinh());
  const char h = cuoi.banGhiKhongKhoa().AdminHash[0];
  EXPECT_TRUE(h == 'b' || h == 'c') << h;
  EXPECT_EQ(cuoi.banGhiKhongKhoa().Peers.size(), 60u);
}

}  // namespace
