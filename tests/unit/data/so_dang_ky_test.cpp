// The registry's owner: a change becomes the record only once it is saved.
#include "data/so_dang_ky.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "data/het_han.h"
#include "data/may_khach.h"
#include "platform/chot_file.h"
#include "platform/paths.h"
#include "support/thu_muc_tam.h"

namespace {

using kiem_thu::docHet;

ThoiDiem td(const char* s) { return ThoiDiem::docRfc3339(s).giaTri; }

class SoDangKyLuu : public kiem_thu::ThuMucDuLieuTam {
 protected:
  void SetUp() override {
    ThuMucDuLieuTam::SetUp();
    ASSERT_NO_FATAL_FAILURE(napMoi());
    KetQua<MayKhach> a = themMayKhach(so, "A", "", td("2030-01-01T00:00:00Z"));
    KetQua<MayKhach> b = themMayKhach(so, "B", "");
    ASSERT_FALSE(a.loi);
    ASSERT_FALSE(b.loi);
    idA = a.giaTri.Id;
    idB = b.giaTri.Id;
    ASSERT_FALSE(datBat(so, idB, false));
  }
  // The record as its file would hold it.
  std::string banGhi() const { return maHoaCauHinh(so.banSao()).giaTri; }

  std::string idA, idB;
};

TEST_F(SoDangKyLuu, AFailedSaveLeavesTheRecordAndTheFileAsTheyWere) {
  struct Ca {
    const char* ten;
    std::function<Loi()> thayDoi;
  };
  // In an order where each change has something to change after the one
  // before it went through.
  const Ca cac[] = {
      {"add", [&] { return themMayKhach(so, "C", "").loi; }},
      {"expiry date", [&] { return datHetHan(so, idA, td("2031-01-01T00:00:00Z")).loi; }},
      {"expired lock", [&] { return tatMayHetHan(so, 4102444800LL * 1000000000).loi; }},
      {"unlock", [&] { return datBat(so, idB, true); }},
      {"lock", [&] { return datBat(so, idB, false); }},
      {"expiry cleared", [&] { return datHetHan(so, idA, std::nullopt).loi; }},
      {"settings",
       [&] {
         return so.thayDoi([](CauHinh& ch) {
           ch.DiemCuoi += "x";
           return Loi();
         });
       }},
      {"delete", [&] { return xoaMayKhach(so, idA); }},
  };
  for (const Ca& ca : cac) {
    const std::string truoc = banGhi();
    const std::string json = docHet(so.duongDanFile());
    hongLuu();
    EXPECT_TRUE(ca.thayDoi()) << ca.ten;
    EXPECT_EQ(banGhi(), truoc) << ca.ten;
    EXPECT_EQ(docHet(so.duongDanFile()), json) << ca.ten;
    // The same change goes through once the save can be made.
    hetHong();
    EXPECT_FALSE(ca.thayDoi()) << ca.ten;
    EXPECT_NE(banGhi(), truoc) << ca.ten;
    SoDangKy doc(mt, so.thuMuc());
    ASSERT_FALSE(doc.napCauHinh());
    EXPECT_EQ(maHoaCauHinh(doc.banSao()).giaTri, banGhi()) << ca.ten << ": memory is the file";
  }
}

TEST_F(SoDangKyLuu, ARefusedChangeIsNeitherKeptNorSaved) {
  const std::string truoc = banGhi();
  const std::string json = docHet(so.duongDanFile());
  Loi loi = so.thayDoi([](CauHinh& ch) {
    ch.Peers.clear();
    return Loi("tu choi");
  });
  EXPECT_EQ(loi.text(), "tu choi");
  EXPECT_EQ(banGhi(), truoc);
  EXPECT_EQ(docHet(so.duongDanFile()), json);
}

}  // namespace

namespace {

// The shared list in name order: one list per state of the record, replaced
// by every change that is kept and never edited in place.
TEST_F(SoDangKyLuu, TheSharedListFollowsEveryKeptChangeAndIsNeverEdited) {
  auto ten = [](const auto& ds) {
    std::vector<std::string> ra;
    for (const MayKhach& m : ds) ra.push_back(m.Ten + (m.Bat ? "" : " (khoa)"));
    return ra;
  };
  std::shared_ptr<const DanhSachChung> truoc = so.danhSachChung();
  EXPECT_EQ(ten(*truoc), (std::vector<std::string>{"A", "B (khoa)"}));
  EXPECT_EQ(so.danhSachChung(), truoc) << "taken again without a change: the same list";

  ASSERT_FALSE(datBat(so, idB, true));
  std::shared_ptr<const DanhSachChung> sau = so.danhSachChung();
  EXPECT_EQ(ten(*sau), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ten(*truoc), (std::vector<std::string>{"A", "B (khoa)"}))
      << "a list once handed out stays as it was";

  // A refused change keeps the list.
  EXPECT_TRUE(datBat(so, "khong-co", true));
  EXPECT_EQ(so.danhSachChung(), sau);
  ASSERT_FALSE(xoaMayKhach(so, idA));
  EXPECT_EQ(ten(*so.danhSachChung()), (std::vector<std::string>{"B"}));
  EXPECT_EQ(ten(danhSachSapXep(so)), (std::vector<std::string>{"B"}));
}

// The search texts are folded once per change, beside the list they belong
// to: a rename is found by its new name at once, never by the old one.
TEST_F(SoDangKyLuu, TheSharedSearchTextsFollowEveryChange) {
  auto chu = [&] {
    std::shared_ptr<const DanhSachChung> ds = so.danhSachChung();
    std::vector<std::string> ra;
    for (size_t i = 0; i < ds->size(); ++i) {
      EXPECT_EQ(ds->chuTimKiemCua(i), chuTimKiem((*ds)[i]));
      ra.emplace_back(ds->chuTimKiemCua(i));
    }
    return ra;
  };
  const std::string diaChiA = timMayKhach(so.banSao(), idA)->DiaChiVPN;
  const std::string diaChiB = timMayKhach(so.banSao(), idB)->DiaChiVPN;
  EXPECT_EQ(chu(), (std::vector<std::string>{"a\n\n" + diaChiA, "b\n\n" + diaChiB}));
  ASSERT_FALSE(suaMayKhach(so, idA, "Đường Công ty", "Ghi Chú").loi);
  EXPECT_EQ(chu(),
            (std::vector<std::string>{"b\n\n" + diaChiB, "duong cong ty\nghi chu\n" + diaChiA}));
}

// A list handed out keeps the state it was built from through every later
// change, also one made through the record itself.
TEST_F(SoDangKyLuu, AListHandedOutOutlivesTheStateItWasBuiltFrom) {
  std::shared_ptr<const DanhSachChung> truoc = so.danhSachChung();
  const MayKhach* a = &(*truoc)[0];
  so.banGhiKhongKhoa().Peers[0].Ten = "Z";
  ASSERT_FALSE(xoaMayKhach(so, idA));
  EXPECT_EQ(a->Ten, "A");
  EXPECT_EQ((*so.danhSachChung())[0].Ten, "B");
}

}  // namespace

namespace {

// A change to one client edits the record where it lies, unless a list
// handed out still points into its array: the list then keeps the array as
// it was. The owner's own list of the last state does not count.
TEST_F(SoDangKyLuu, AChangeToOneClientIsMadeInPlaceUnlessAListHoldsTheArray) {
  auto mang = [&] { return so.doc([](const CauHinh& c) { return c.Peers.data(); }); };
  const MayKhach* dau = mang();
  ASSERT_FALSE(datBat(so, idB, true));
  EXPECT_EQ(mang(), dau) << "no list";

  so.danhSachChung();  // kept by the owner until the next change
  ASSERT_FALSE(datBat(so, idB, false));
  EXPECT_EQ(mang(), dau) << "only the owner's own list";

  std::shared_ptr<const DanhSachChung> ds = so.danhSachChung();
  const MayKhach* trongDs = &(*ds)[1];
  ASSERT_FALSE(datBat(so, idB, true));
  EXPECT_NE(mang(), dau) << "a list is held";
  EXPECT_FALSE(trongDs->Bat) << "the list's client as it was";
  EXPECT_TRUE(timMayKhach(so.banSao(), idB)->Bat);

  SoDangKy doc(mt, so.thuMuc());
  ASSERT_FALSE(doc.napCauHinh());
  EXPECT_EQ(maHoaCauHinh(doc.banSao()).giaTri, banGhi()) << "memory is the file";
}

// Another process saving (here: holding the save lock) makes this owner's
// changes wait for it, never its readers: the pages keep answering.
TEST_F(SoDangKyLuu, ReadersDoNotWaitWhileAnotherProcessHoldsTheSaveLock) {
  KetQua<platform::ChotFile> giu =
      platform::ChotFile::lay(platform::noiDuongDan(so.thuMuc(), kFileChotLuu));
  ASSERT_FALSE(giu.loi) << giu.loi.text();
  std::atomic<bool> daThem{false};
  std::thread them([&] {
    EXPECT_FALSE(themMayKhach(so, "C", "").loi);
    daThem = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Read on a task of its own: a reader that waited would wait for the lock.
  std::future<size_t> doc = std::async(std::launch::async, [&] {
    return so.banSao().Peers.size() + so.doc([](const CauHinh& ch) { return ch.Peers.size(); });
  });
  const bool docNgay = doc.wait_for(std::chrono::milliseconds(500)) == std::future_status::ready;
  EXPECT_TRUE(docNgay) << "a reader waited for another process's save";
  EXPECT_FALSE(daThem) << "the change waits for the lock";
  giu.giaTri.tha();
  them.join();
  const size_t soDoc = doc.get();
  if (docNgay) {
    EXPECT_EQ(soDoc, 4u) << "read before the change";
  }
  EXPECT_EQ(so.banSao().Peers.size(), 3u);
}

}  // namespace
