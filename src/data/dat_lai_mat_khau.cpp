#include "data/dat_lai_mat_khau.h"

#include <vector>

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
  // On the file as it is under the save lock: the running service may have
  // saved since this process loaded it, and saves only after it has taken
  // the new credentials from the file.
  Loi loi = so.thayDoiTheoFile([&](CauHinh& cfg) {
    cfg.AdminSalt = salt;
    cfg.AdminHash = hash;
    moi.taiKhoan = cfg.AdminUser;
    moi.tatTotp = !cfg.AdminTotp.empty();
    cfg.AdminTotp.clear();
    cfg.AdminMaDuPhong.clear();
    return Loi();
  });
  if (loi) return {{}, loi};
  std::string ghiChu = platform::noiDuongDan(so.thuMuc(), kTenFileMatKhauBanDau);
  if (!so.moiTruong().thongTin(ghiChu).loi) (void)so.moiTruong().xoaFile(ghiChu);
  return {moi, Loi()};
}

std::string bangDatLai(const MatKhauMoi& moi) {
  const std::string vach(50, '=');
  std::vector<std::string> dong = {vach, " ZEK VPN - DAT LAI MAT KHAU",
                                   "   Tai khoan quan tri : " + moi.taiKhoan,
                                   "   Mat khau           : " + moi.matKhau};
  if (moi.tatTotp) dong.push_back("   Xac thuc hai buoc  : da tat (bat lai trong muc Tai khoan)");
  dong.push_back("   (Dang nhap xong doi mat khau trong muc Thiet lap)");
  dong.push_back(vach);
  std::string ra;
  for (const std::string& d : dong) ra += d + "\n";
  return ra;
}
