// The control loop and the background task.
#include <thread>

#include "dich_vu/dich_vu.h"
#include "platform/nhat_ky.h"
#include "web/web.h"
#include "wg/ap_dung.h"

namespace dv = platform::dv;

namespace {

platform::TrangThaiDichVu trangThai(uint32_t tinh, uint32_t nhan = 0) {
  platform::TrangThaiDichVu t;
  t.trangThai = tinh;
  t.dieuKhienNhan = nhan;
  return t;
}

// Switches the logger to the file for as long as it lives.
class NhatKyDichVu {
 public:
  NhatKyDichVu() : file_(moNhatKy()) {
    if (file_) platform::datFileNhatKy(file_.get());
  }
  ~NhatKyDichVu() {
    if (!file_) return;
    platform::datFileNhatKy(nullptr);
    file_->dong();
  }
  NhatKyDichVu(const NhatKyDichVu&) = delete;
  NhatKyDichVu& operator=(const NhatKyDichVu&) = delete;

 private:
  std::unique_ptr<platform::FileGhiNoi> file_;
};

}  // namespace

CongViecNen congViecNenThat() {
  return {[] { return apDung().loi; }, [] { return batDauWeb(); }};
}

void chayNen(const CongViecNen& viec) {
  if (Loi loi = viec.apDung()) platform::ghiNhatKy({"Canh bao ap dung:", loi.text()});
  if (Loi loi = viec.web()) platform::ghiNhatKy({"Web dung:", loi.text()});
}

platform::KetQuaThucThi dichVu::Execute(const std::vector<std::string>&,
                                        platform::LuongYeuCau& yeuCau,
                                        platform::NoiBaoTrangThai& tinh) {
  tinh.bao(trangThai(dv::kDangBatDau));
  NhatKyDichVu nhatKy;
  platform::ghiNhatKy({"ZEK VPN: dich vu khoi dong"});
  std::thread(nen_).detach();
  tinh.bao(trangThai(dv::kDangChay, dv::kNhanDung | dv::kNhanTatMay));
  platform::YeuCauDieuKhien y;
  while (yeuCau.nhan(&y)) {
    if (y.lenh == dv::kLenhDung || y.lenh == dv::kLenhTatMay) {
      tinh.bao(trangThai(dv::kDangDung));
      platform::ghiNhatKy({"ZEK VPN: dich vu dung"});
      return {};
    }
    if (y.lenh == dv::kLenhHoiTinh) tinh.bao(y.hienTai);
  }
  return {};
}
