// The control loop and the background task.
#include <future>
#include <thread>

#include "dich_vu/dich_vu.h"
#include "lich_su/kho_lich_su.h"
#include "trang/ung_dung_web.h"
#include "viec_nen/ap_dung_dau.h"
#include "viec_nen/lay_mau.h"
#include "viec_nen/quet_het_han.h"
#include "wg/ap_dung.h"

namespace dv = platform::dv;

namespace {

platform::TrangThaiDichVu trangThai(uint32_t tinh, uint32_t nhan = 0) {
  platform::TrangThaiDichVu t;
  t.trangThai = tinh;
  t.dieuKhienNhan = nhan;
  return t;
}

// Switches mt's logger to the file for as long as it lives.
class NhatKyDichVu {
 public:
  explicit NhatKyDichVu(platform::MoiTruong& mt) : mt_(mt), file_(moNhatKy(mt)) {
    if (file_) mt_.datNoiNhatKy(file_.get());
  }
  ~NhatKyDichVu() {
    if (!file_) return;
    mt_.datNoiNhatKy(nullptr);
    file_->dong();
  }
  NhatKyDichVu(const NhatKyDichVu&) = delete;
  NhatKyDichVu& operator=(const NhatKyDichVu&) = delete;

 private:
  platform::MoiTruong& mt_;
  std::unique_ptr<FileNhatKy> file_;
};

// Under the service the address may be held for a while by the previous
// instance's connections, or not yet assigned at boot.
constexpr std::chrono::seconds kThuLaiNghe{5};
// After this long the page is offered on the default address (127.0.0.1:8777)
// instead, so the administrator can always reach it on the server itself.
constexpr std::chrono::seconds kNgheThayTheSau{60};

// The background task, and what it shares with the control loop; it may
// outlive Execute.
class TacVuNen {
 public:
  explicit TacVuNen(const dichVu::Nen& nen) {
    auto chung = chung_;
    luong_ = std::thread([nen, chung] {
      nen(chung->dung);
      chung->xong.set_value();
    });
  }
  // Tells the work to end and waits for it up to t; false when it still runs
  // (it is then left to itself).
  bool dung(std::chrono::milliseconds t) {
    chung_->dung.dung();
    if (chung_->daXong.wait_for(t) != std::future_status::ready) {
      luong_.detach();
      return false;
    }
    luong_.join();
    return true;
  }

 private:
  struct Chung {
    web::TinHieuDung dung;
    std::promise<void> xong;
    std::future<void> daXong = xong.get_future();
  };
  std::shared_ptr<Chung> chung_ = std::make_shared<Chung>();
  std::thread luong_;
};

}  // namespace

CongViecNen congViecNenThat(platform::MoiTruong& mt, SoDangKy& so, DieuKhienWG& wg,
                            const TuyChonChay& tuyChon) {
  return {[&wg] { return wg.apDung().loi; },
          [&mt, &so, &wg, tuyChon](web::TinHieuDung& dung) {
            TuyChonWeb tc;
            tc.gioiHan = tuyChon.gioiHan;
            tc.dung = &dung;
            tc.thuLaiNghe = kThuLaiNghe;
            tc.ngheThayTheSau = kNgheThayTheSau;
            // The history is opened once per start and sampled beside the
            // site; expiry dates are acted on for as long as the site runs.
            lich_su::KhoLichSu lichSu(mt, so.thuMuc());
            viec_nen::ChayLayMau layMau(mt, so, wg, lichSu, tuyChon.chuKyLayMau);
            viec_nen::ChayQuetHetHan quetHetHan(mt, so, viec_nen::apDungQuetCua(wg),
                                                tuyChon.chuKyQuet, &lichSu);
            tc.lichSu = &lichSu;
            return batDauWeb(mt, so, wg, tc);
          }};
}

void chayNen(platform::MoiTruong& mt, const CongViecNen& viec, DieuKhienWG& wg,
             web::TinHieuDung& dung) {
  viec_nen::ApDungDau apDungDau(wg, viec.apDung, [&mt](const Loi& loi) {
    mt.ghiNhatKy({"Canh bao ap dung:", loi.text()});
  });
  if (dung.daDung()) return;
  if (Loi loi = viec.web(dung)) mt.ghiNhatKy({"Web dung:", loi.text()});
}

platform::KetQuaThucThi dichVu::Execute(const std::vector<std::string>&,
                                        platform::LuongYeuCau& yeuCau,
                                        platform::NoiBaoTrangThai& tinh) {
  tinh.bao(trangThai(dv::kDangBatDau));
  NhatKyDichVu nhatKy(mt_);
  mt_.ghiNhatKy({"ZEK VPN: dich vu khoi dong"});
  TacVuNen nen(nen_);
  tinh.bao(trangThai(dv::kDangChay, dv::kNhanDung | dv::kNhanTatMay));
  platform::YeuCauDieuKhien y;
  while (yeuCau.nhan(&y)) {
    if (y.lenh == dv::kLenhDung || y.lenh == dv::kLenhTatMay) {
      tinh.bao(trangThai(dv::kDangDung));
      mt_.ghiNhatKy({"ZEK VPN: dich vu dung"});
      break;
    }
    if (y.lenh == dv::kLenhHoiTinh) tinh.bao(y.hienTai);
  }
  nenConChay_ = !nen.dung(choNen_);
  return {};
}
