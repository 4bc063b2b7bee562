/*
 * Connects the process to the service manager, either to run the background work through dichVu or
 * only to report a failed start.
 */
#include "dich_vu/dich_vu.h"

#include "platform/service_host.h"

namespace {
constexpr const char* kTenDichVu = "REDEDO";

// Stops as soon as it runs, with the status a console start ends with.
class KhongKhoiDong : public platform::XuLyDichVu {
 public:
  platform::KetQuaThucThi Execute(const std::vector<std::string>&, platform::LuongYeuCau&,
                                  platform::NoiBaoTrangThai&) override {
    return {true, 1};
  }
};
}  // namespace

void baoKhongKhoiDongDuoc() {
  KhongKhoiDong xuLy;
  (void)platform::chayBoDieuPhoi(kTenDichVu, xuLy);
}

bool laDichVu() {
  KetQua<bool> kq = platform::laTienTrinhDichVu();
  return !kq.loi && kq.giaTri;
}

bool chayDichVu(platform::MoiTruong& mt, SoDangKy& so, DieuKhienWG& wg,
                const TuyChonChay& tuyChon) {
  // tuyChon is captured by copy because the task may outlive this call; mt, so and wg are
  // references the caller keeps alive.
  dichVu xuLy(mt, [&mt, &so, &wg, tuyChon](web::TinHieuDung& dung) {
    chayNen(mt, congViecNenThat(mt, so, wg, tuyChon), wg, dung);
  });
  if (Loi loi = platform::chayBoDieuPhoi(kTenDichVu, xuLy)) {
    mt.ghiNhatKy({"Dich vu loi:", loi.text()});
  }
  // Also true when the dispatcher failed before Execute ran.
  return !xuLy.nenConChay();
}
