// Taking the data folder over, step by step, against a fake of the system:
// the calls made and their order, that a failing step stops everything after
// it, so that nothing in a folder still open to others is touched, and that a
// path found leading to something else than what was recorded stops it too.
#include "platform/bao_ve_thu_muc.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/nhat_ky.h"
#include "platform/paths.h"
#include "support/thu_muc_tam.h"

namespace {

using platform::DaLam;
using platform::DanhTinh;
using platform::MucBaoVe;
using platform::noiDuongDan;

// A tree of folders by path, each call recorded as "step path". The step
// named in `hong` fails; after the step named in `sauBuoc`, the path
// `doiCho` leads to another object (its maker swapped it). Steps given an
// identity refuse another one, as the real steps do.
struct HeThongGia {
  std::map<std::string, std::vector<MucBaoVe>> cay;  // entries without identity
  std::map<std::string, DanhTinh> la;                // what each path leads to now
  std::set<std::string> nhieuTen;                    // files with other names
  std::set<std::string> daMat;                       // gone since the listing
  std::vector<std::string> goi;
  std::string hong;     // "step path"
  std::string sauBuoc;  // "step path"
  std::string doiCho;   // path

  Loi ghi(const std::string& buoc, const std::string& p) {
    std::string dong = buoc + " " + p;
    goi.push_back(dong);
    return dong == hong ? Loi("tu choi", 5) : Loi();
  }
  // Called when a step is done: the swap comes between two steps.
  void xong() {
    if (!goi.empty() && goi.back() == sauBuoc) la[doiCho].so += 1000;
  }
  Loi ghiVaKiem(const std::string& buoc, const std::string& p, const DanhTinh& mongDoi) {
    Loi loi = ghi(buoc, p);
    if (!loi) loi = platform::kiemDanhTinh(la[p], mongDoi, p);
    return loi;
  }

  platform::BuocBaoVe buoc() {
    platform::BuocBaoVe b;
    b.tao = [this](const std::string& p) {
      Loi loi = ghi("tao", p);
      xong();
      return loi;
    };
    b.datChu = [this](const std::string& p) {
      KetQua<DanhTinh> kq{la[p], ghi("datChu", p)};
      xong();
      return kq;
    };
    b.datDanhSach = [this](const std::string& p, const DanhTinh& d) {
      Loi loi = ghiVaKiem("datDanhSach", p, d);
      xong();
      return loi;
    };
    b.danhTinhThuMuc = [this](const std::string& p) {
      KetQua<DanhTinh> kq{la[p], ghi("danhTinhThuMuc", p)};
      xong();
      return kq;
    };
    b.lietKe = [this](const std::string& p, const DanhTinh& d) {
      KetQua<std::vector<MucBaoVe>> kq;
      kq.loi = ghiVaKiem("lietKe", p, d);
      if (!kq.loi) {
        for (MucBaoVe m : cay[p]) {
          m.danhTinh = la[noiDuongDan(p, m.ten)];
          kq.giaTri.push_back(m);
        }
      }
      xong();
      return kq;
    };
    b.choKeThua = [this](const std::string& p, const MucBaoVe& m) {
      KetQua<DaLam> kq{nhieuTen.count(p) ? DaLam::DeNguyen : DaLam::TiepQuan,
                       ghiVaKiem("choKeThua", p, m.danhTinh)};
      if (!kq.loi && daMat.count(p)) kq.giaTri = DaLam::DaMat;
      xong();
      return kq;
    };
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
  uint64_t so = 0;
  for (const std::string& duongDan : {kGoc, p("bo-cai"), p("lien-ket"), p("rededo.json"),
                                      p("bo-cai", "wg.msi"), p("lien-ket", "khong-duoc-cham")}) {
    ht.la[duongDan] = {7, ++so};
  }
  return ht;
}

// Every call of a whole take-over of cayMau, in order.
const std::vector<std::string> kMoiBuoc = {
    "tao " + kGoc,
    "datChu " + kGoc,
    "datDanhSach " + kGoc,
    "danhTinhThuMuc " + kGoc,  // the list was set on the folder the path leads to
    "lietKe " + kGoc,
    "danhTinhThuMuc " + kGoc,
    "choKeThua " + p("bo-cai"),
    "danhTinhThuMuc " + kGoc,
    "choKeThua " + p("lien-ket"),
    "danhTinhThuMuc " + kGoc,
    "choKeThua " + p("rededo.json"),
    "lietKe " + p("bo-cai"),
    "danhTinhThuMuc " + p("bo-cai"),
    "choKeThua " + p("bo-cai", "wg.msi"),
};

TEST(BaoVeThuMuc, FolderIsTakenOverBeforeEverythingInsideInheritsIt) {
  kiem_thu::MoiTruongGia mt;
  HeThongGia ht = cayMau();
  Loi loi = platform::baoVeThuMucVoi(mt, kGoc, ht.buoc());
  EXPECT_FALSE(loi) << loi.text();
  // The link itself is reset, what it points to is never entered; every
  // entry is reached after its folder was found to be still the one listed.
  EXPECT_EQ(ht.goi, kMoiBuoc);
}

TEST(BaoVeThuMuc, AFailingStepStopsAllThatFollows) {
  kiem_thu::MoiTruongGia mt;
  const struct {
    std::string hong;
    size_t soGoi;  // calls made, the failing one included
  } ca[] = {
      {"tao " + kGoc, 1},
      {"datChu " + kGoc, 2},
      {"datDanhSach " + kGoc, 3},
      {"danhTinhThuMuc " + kGoc, 4},
      {"lietKe " + kGoc, 5},
      {"choKeThua " + p("bo-cai"), 7},
      {"choKeThua " + p("rededo.json"), 11},
      {"lietKe " + p("bo-cai"), 12},
      {"danhTinhThuMuc " + p("bo-cai"), 13},
      {"choKeThua " + p("bo-cai", "wg.msi"), 14},
  };
  for (const auto& c : ca) {
    HeThongGia ht = cayMau();
    ht.hong = c.hong;
    Loi loi = platform::baoVeThuMucVoi(mt, kGoc, ht.buoc());
    ASSERT_TRUE(loi) << c.hong;
    EXPECT_EQ(loi.text(), "khong bao ve duoc thu muc du lieu: tu choi") << c.hong;
    EXPECT_EQ(loi.ma(), 5) << c.hong;
    ASSERT_EQ(ht.goi.size(), c.soGoi) << c.hong;
    EXPECT_EQ(ht.goi.back(), c.hong);
  }
}

// The folder's maker swaps a folder or an entry for something else between
// two steps: the next step that reaches it by its path finds another object
// and everything stops there.
TEST(BaoVeThuMuc, APathLeadingElsewhereBetweenTwoStepsStopsAllThatFollows) {
  kiem_thu::MoiTruongGia mt;
  const struct {
    std::string sauBuoc;
    std::string doiCho;
    size_t soGoi;  // calls made, the one that found the swap included
  } ca[] = {
      {"datChu " + kGoc, kGoc, 3},                    // the list on the owner's folder only
      {"datDanhSach " + kGoc, kGoc, 4},               // checked once the list is set
      {"choKeThua " + p("bo-cai"), kGoc, 8},          // checked before each entry
      {"lietKe " + kGoc, p("bo-cai"), 7},             // the entry must be the one listed
      {"choKeThua " + p("bo-cai"), p("bo-cai"), 12},  // and a folder when it is entered
      {"lietKe " + p("bo-cai"), p("bo-cai"), 13},     // inner folders are checked too
      {"lietKe " + p("bo-cai"), p("bo-cai", "wg.msi"), 14},
  };
  for (const auto& c : ca) {
    HeThongGia ht = cayMau();
    ht.sauBuoc = c.sauBuoc;
    ht.doiCho = c.doiCho;
    Loi loi = platform::baoVeThuMucVoi(mt, kGoc, ht.buoc());
    const std::string truongHop = c.doiCho + " after " + c.sauBuoc;
    ASSERT_TRUE(loi) << truongHop;
    EXPECT_EQ(loi.text(),
              "khong bao ve duoc thu muc du lieu: " + c.doiCho + " da bi thay trong luc bao ve")
        << truongHop;
    ASSERT_EQ(ht.goi.size(), c.soGoi) << truongHop;
    EXPECT_EQ(ht.goi.back(), kMoiBuoc[c.soGoi - 1]) << truongHop;
  }
}

using BaoVeThuMucNhatKy = kiem_thu::ThuMucDuLieuTam;

// A file with more than one name may be a second name of a system file: it
// is left alone, said so in the log, and the take-over goes on.
TEST_F(BaoVeThuMucNhatKy, AFileWithOtherNamesIsLeftAloneAndLogged) {
  HeThongGia ht = cayMau();
  ht.nhieuTen = {p("rededo.json")};
  Loi loi = platform::baoVeThuMucVoi(mt, kGoc, ht.buoc());
  EXPECT_FALSE(loi) << loi.text();
  EXPECT_EQ(ht.goi, kMoiBuoc);
  EXPECT_EQ(mt.dongNhatKy(), std::vector<std::string>{"Bao ve thu muc du lieu: bo qua " +
                                                      p("rededo.json") + ", file co nhieu ten"});
}

// An entry gone since the listing (a temporary file a save renamed away) is
// passed over without a word, and the take-over goes on; a folder reported
// gone is not entered.
TEST_F(BaoVeThuMucNhatKy, AnEntryGoneSinceTheListingIsSkipped) {
  HeThongGia ht = cayMau();
  ht.daMat = {p("rededo.json"), p("bo-cai")};
  Loi loi = platform::baoVeThuMucVoi(mt, kGoc, ht.buoc());
  EXPECT_FALSE(loi) << loi.text();
  EXPECT_EQ(ht.goi, std::vector<std::string>(kMoiBuoc.begin(), kMoiBuoc.end() - 3));
  EXPECT_TRUE(mt.dongNhatKy().empty());
}

}  // namespace
