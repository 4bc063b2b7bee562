// A history in a temporary folder, on the fake system seam with a zone
// offset the test sets, and small makers of registry clients and statuses.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lich_su/kho_lich_su.h"
#include "platform/paths.h"
#include "support/moi_truong_gia.h"
#include "support/thu_muc_tam.h"

namespace kiem_thu {

class MoiTruongMuiGio : public MoiTruongGia {
 public:
  std::atomic<int32_t> lech{0};  // east of UTC, seconds
  int32_t lechGiayTai(const platform::GioDiaPhuong&) override { return lech; }
};

struct PeerGia {
  std::string khoa;
  int64_t batTay = 0;
  int64_t nhan = 0, gui = 0;
  std::string diemCuoi;
};

class KhoLichSuGia : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(std::filesystem::u8path(thuMuc));
    datGiay(kMoc);
  }
  void TearDown() override {
    kho.reset();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::u8path(thuMuc), ec);
  }

  // 2026-06-01T00:00:00Z, a Monday.
  static constexpr int64_t kMoc = 1780272000;

  void datGiay(int64_t t) { mt.datUnixNano(t * 1000000000); }
  void mo() {
    kho.reset();
    kho = std::make_unique<lich_su::KhoLichSu>(mt, thuMuc);
  }
  std::string file(const std::string& ten) const { return platform::noiDuongDan(thuMuc, ten); }

  static MayKhach may(const std::string& id, const std::string& ten = "") {
    MayKhach m;
    m.Id = id;
    m.Ten = ten.empty() ? "May " + id : ten;
    m.KhoaCong = "KHOA-" + id;
    return m;
  }
  static TrangThaiWG bang(const std::vector<PeerGia>& ds) {
    TrangThaiWG tt;
    tt.dangChay = true;
    for (const PeerGia& p : ds) tt.peers.dat(p.khoa, {p.batTay, p.nhan, p.gui, p.diemCuoi});
    return tt;
  }
  // One sample at t of clients "a".."" with these peers.
  void mau(int64_t t, const std::vector<MayKhach>& ds, const std::vector<PeerGia>& peers) {
    datGiay(t);
    ASSERT_FALSE(kho->ghiMau(t, ds, bang(peers))) << t;
  }

  MoiTruongMuiGio mt;
  std::string thuMuc = thuMucTamMoi();
  std::unique_ptr<lich_su::KhoLichSu> kho;
};

}  // namespace kiem_thu
