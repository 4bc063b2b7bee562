#include "data/dat_lai_mat_khau.h"

#include <chrono>
#include <vector>

#include "data/cau_hinh.h"
#include "data/khoi_tao.h"
#include "data/mat_ma.h"
#include "data/so_dang_ky.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// The running service notices another process's save within a second. One
// that was saving a change of its own as the reset landed may still write its
// file over it: after this long the file shows which, and the reset is made
// again while it does not hold the new password.
constexpr std::chrono::milliseconds kChoDichVuThay{1500};
constexpr int kSoLanDatLai = 5;

}  // namespace

KetQua<MatKhauMoi> datLaiMatKhau(SoDangKy& so) {
  MatKhauMoi moi;
  moi.matKhau = chuoiNgauNhien(10);
  const std::string salt = chuoiNgauNhien(16);
  const std::string hash = bamMatKhau(moi.matKhau, salt);
  // The running service may have saved since this process loaded the file:
  // read it again, so that its change is not written back over.
  if (Loi loi = so.napCauHinh()) return {{}, loi};
  for (int lan = 1;; ++lan) {
    Loi loi = so.thayDoi([&](CauHinh& cfg) {
      cfg.AdminSalt = salt;
      cfg.AdminHash = hash;
      moi.taiKhoan = cfg.AdminUser;
      moi.tatTotp = moi.tatTotp || !cfg.AdminTotp.empty();
      cfg.AdminTotp.clear();
      cfg.AdminMaDuPhong.clear();
      return Loi();
    });
    if (loi) return {{}, loi};
    // Read back once the service has had the time to notice; the same read
    // is the next try's fresh record.
    so.moiTruong().ngu(kChoDichVuThay);
    if (Loi doc = so.napCauHinh()) return {{}, doc};
    if (so.banSao().AdminHash == hash) break;
    if (lan == kSoLanDatLai) {
      return {{}, Loi("dich vu dang chay van ghi de mat khau moi, hay thu lai")};
    }
  }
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
