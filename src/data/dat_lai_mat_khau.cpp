#include "data/dat_lai_mat_khau.h"

#include "data/cau_hinh.h"
#include "data/khoi_tao.h"
#include "data/mat_ma.h"
#include "data/so_dang_ky.h"
#include "platform/files.h"
#include "platform/paths.h"

KetQua<MatKhauMoi> datLaiMatKhau(SoDangKy& so) {
  MatKhauMoi moi;
  moi.matKhau = chuoiNgauNhien(10);
  const std::string salt = chuoiNgauNhien(16);
  const std::string hash = bamMatKhau(moi.matKhau, salt);
  // The running service may have saved since this process loaded the file:
  // read it again, so that its change is not written back over.
  if (Loi loi = so.napCauHinh()) return {{}, loi};
  Loi loi = so.thayDoi([&](CauHinh& cfg) {
    cfg.AdminSalt = salt;
    cfg.AdminHash = hash;
    moi.taiKhoan = cfg.AdminUser;
    return Loi();
  });
  if (loi) return {{}, loi};
  std::string ghiChu = platform::noiDuongDan(so.thuMuc(), kTenFileMatKhauBanDau);
  if (!so.moiTruong().thongTin(ghiChu).loi) (void)so.moiTruong().xoaFile(ghiChu);
  return {moi, Loi()};
}

std::string bangDatLai(const MatKhauMoi& moi) {
  const std::string vach(50, '=');
  std::string ra;
  for (const std::string& dong :
       {vach, std::string(" ZEK VPN - DAT LAI MAT KHAU"), "   Tai khoan quan tri : " + moi.taiKhoan,
        "   Mat khau           : " + moi.matKhau,
        std::string("   (Dang nhap xong doi mat khau trong muc Thiet lap)"), vach}) {
    ra += dong + "\n";
  }
  return ra;
}
