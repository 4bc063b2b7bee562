#include "dich_vu/dich_vu.h"

#include "platform/nhat_ky.h"

namespace {
constexpr const char* kTenDichVu = "REDEDO";
}

bool laDichVu() {
  KetQua<bool> kq = platform::laTienTrinhDichVu();
  return !kq.loi && kq.giaTri;
}

bool chayDichVu(SoDangKy& so, DieuKhienWG& wg) {
  dichVu xuLy([&so, &wg](web::TinHieuDung& dung) { chayNen(congViecNenThat(so, wg), wg, dung); });
  if (Loi loi = platform::chayBoDieuPhoi(kTenDichVu, xuLy)) {
    platform::ghiNhatKy({"Dich vu loi:", loi.text()});
  }
  return !xuLy.nenConChay();
}
