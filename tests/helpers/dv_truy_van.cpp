// Reads a service's settings and status from the service manager and prints
// them one per line ("ten_hien_thi=...", "trang_thai=4", ...), or
// "khong_ton_tai" when it cannot be opened. With "dung" or "hoi" after the
// name it first sends the stop or the interrogate control and prints the
// status that came with the answer ("tra_loi=4"); with "bat" it first starts
// the service.
// Usage: dv_truy_van NAME [dung|hoi|bat]
#include <cstdio>
#include <string>

#include "platform/service_manager.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "cach dung: dv_truy_van TEN [dung|hoi|bat]\n");
    return 2;
  }
  auto ql = platform::ketNoiQuanLyDichVu();
  if (ql.loi) {
    std::fprintf(stderr, "%s\n", ql.loi.text().c_str());
    return 1;
  }
  auto s = ql.giaTri->mo(argv[1]);
  if (s.loi) {
    std::printf("khong_ton_tai ma=%ld\n", s.loi.ma());
    return 0;
  }
  if (argc > 2 && std::string(argv[2]) == "bat") {
    if (Loi loi = s.giaTri->batDau()) {
      std::fprintf(stderr, "%s\n", loi.text().c_str());
      return 1;
    }
  } else if (argc > 2) {
    std::string lenh = argv[2];
    auto tl =
        s.giaTri->dieuKhien(lenh == "dung" ? platform::dv::kLenhDung : platform::dv::kLenhHoiTinh);
    if (tl.loi) {
      std::fprintf(stderr, "%s\n", tl.loi.text().c_str());
      return 1;
    }
    std::printf("tra_loi=%u\n", tl.giaTri.trangThai);
  }
  auto c = s.giaTri->docCauHinh();
  if (c.loi) {
    std::fprintf(stderr, "%s\n", c.loi.text().c_str());
    return 1;
  }
  const platform::CauHinhDichVu& h = c.giaTri;
  std::printf(
      "ten_hien_thi=%s\nmo_ta=%s\ndong_lenh=%s\nloai=%u\nkieu_khoi_dong=%u\n"
      "kiem_soat_loi=%u\ntai_khoan=%s\n",
      h.tenHienThi.c_str(), h.moTa.c_str(), h.dongLenh.c_str(), h.loai, h.kieuKhoiDong,
      h.kiemSoatLoi, h.taiKhoan.c_str());
  auto t = s.giaTri->trangThai();
  if (t.loi) {
    std::fprintf(stderr, "%s\n", t.loi.text().c_str());
    return 1;
  }
  std::printf("trang_thai=%u\ndieu_khien_nhan=%u\nma_thoat=%u\nma_thoat_rieng=%u\n",
              t.giaTri.trangThai, t.giaTri.dieuKhienNhan, t.giaTri.maThoat, t.giaTri.maThoatRieng);
  return 0;
}
