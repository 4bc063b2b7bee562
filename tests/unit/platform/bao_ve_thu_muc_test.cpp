// Taking the data folder over, step by step, against a fake of the system:
// the calls made and their order, and that a failing step stops everything
// after it, so that nothing in a folder still open to others is touched.
#include "platform/bao_ve_thu_muc.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace {

using platform::MucThuMuc;
using platform::noiDuongDan;

// A tree of folders by path, each call recorded as "step path"; the step
// named in `hong` fails for the path named there.
struct HeThongGia {
  std::map<std::string, std::vector<MucThuMuc>> cay;
  std::vector<std::string> goi;
  std::string hong;  // "step path"

  Loi ghi(const std::string& buoc, const std::string& p) {
    std::string dong = buoc + " " + p;
    goi.push_back(dong);
    return dong == hong ? Loi("tu choi", 5) : Loi();
  }

  platform::BuocBaoVe buoc() {
    platform::BuocBaoVe b;
    b.tao = [this](const std::string& p) { return ghi("tao", p); };
    b.datChu = [this](const std::string& p) { return ghi("datChu", p); };
    b.datDanhSach = [this](const std::string& p) { return ghi("datDanhSach", p); };
    b.lietKe = [this](const std::string& p) {
      KetQua<std::vector<MucThuMuc>> kq;
      kq.loi = ghi("lietKe", p);
      kq.giaTri = cay[p];
      return kq;
    };
    b.choKeThua = [this](const std::string& p) { return ghi("choKeThua", p); };
    return b;
  }
};

const std::string kGoc = "RED-EDO";
std::string p(const std::string& a) { return noiDuongDan(kGoc, a); }
std::string p(const std::string& a, const std::string& b) { return noiDuongDan(p(a), b); }

HeThongGia cayMau() {
  HeThongGia ht;
  ht.cay[kGoc] = {{"bo-cai", true, false}, {"lien-ket", true, true}, {"rededo.json", false, false}};
  ht.cay[p("bo-cai")] = {{"wg.msi", false, false}};
  ht.cay[p("lien-ket")] = {{"khong-duoc-cham", false, false}};
  return ht;
}

TEST(BaoVeThuMuc, FolderIsTakenOverBeforeEverythingInsideInheritsIt) {
  HeThongGia ht = cayMau();
  Loi loi = platform::baoVeThuMucVoi(kGoc, ht.buoc());
  EXPECT_FALSE(loi) << loi.text();
  // The link itself is reset, what it points to is never entered.
  EXPECT_EQ(ht.goi, (std::vector<std::string>{
                        "tao " + kGoc,
                        "datChu " + kGoc,
                        "datDanhSach " + kGoc,
                        "lietKe " + kGoc,
                        "choKeThua " + p("bo-cai"),
                        "choKeThua " + p("lien-ket"),
                        "choKeThua " + p("rededo.json"),
                        "lietKe " + p("bo-cai"),
                        "choKeThua " + p("bo-cai", "wg.msi"),
                    }));
}

TEST(BaoVeThuMuc, AFailingStepStopsAllThatFollows) {
  const struct {
    std::string hong;
    size_t soGoi;  // calls made, the failing one included
  } ca[] = {
      {"tao " + kGoc, 1},
      {"datChu " + kGoc, 2},
      {"datDanhSach " + kGoc, 3},
      {"lietKe " + kGoc, 4},
      {"choKeThua " + p("bo-cai"), 5},
      {"choKeThua " + p("rededo.json"), 7},
      {"lietKe " + p("bo-cai"), 8},
      {"choKeThua " + p("bo-cai", "wg.msi"), 9},
  };
  for (const auto& c : ca) {
    HeThongGia ht = cayMau();
    ht.hong = c.hong;
    Loi loi = platform::baoVeThuMucVoi(kGoc, ht.buoc());
    ASSERT_TRUE(loi) << c.hong;
    EXPECT_EQ(loi.text(), "khong bao ve duoc thu muc du lieu: tu choi") << c.hong;
    EXPECT_EQ(loi.ma(), 5) << c.hong;
    ASSERT_EQ(ht.goi.size(), c.soGoi) << c.hong;
    EXPECT_EQ(ht.goi.back(), c.hong);
  }
}

}  // namespace
