#include "data/khoi_tao.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "data/cau_hinh.h"
#include "data/mat_ma.h"
#include "data/so_dang_ky.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// The lines, each ended by `ket`.
std::string noiDong(std::initializer_list<std::string> dong, const char* ket) {
  std::string ra;
  for (const std::string& d : dong) ra += d + ket;
  return ra;
}

}  // namespace

std::string ghiChuMatKhau(const std::string& mk) {
  return noiDong({"ZEK VPN", "Tai khoan: admin", "Mat khau: " + mk, "",
                  "Dang nhap xong hay DOI mat khau (muc Thiet lap) va XOA file nay."},
                 "\r\n");
}

std::string bangKhoiTao(const std::string& mk) {
  const std::string vach(50, '=');
  return noiDong({vach, " ZEK VPN - KHOI TAO LAN DAU", "   Tai khoan quan tri : admin",
                  "   Mat khau           : " + mk,
                  "   (Dang nhap xong doi mat khau trong muc Thiet lap)", vach},
                 "\n");
}

Loi khoiTaoLanDau(SoDangKy& so) {
  KetQua<CapKhoa> cap = taoCapKhoa();
  if (cap.loi) return cap.loi;
  std::string matKhau = chuoiNgauNhien(10);
  std::string salt = chuoiNgauNhien(16);

  CauHinh moi;
  moi.KhoaRiengMC = cap.giaTri.Rieng;
  moi.KhoaCongMC = cap.giaTri.Cong;
  moi.DiaChiMC = "10.0.0.1";
  moi.MaskMang = 24;
  moi.CongLang = 51820;
  moi.AdminUser = "admin";
  moi.AdminSalt = salt;
  moi.AdminHash = bamMatKhau(matKhau, salt);
  moi.DiaChiWeb = "127.0.0.1:8777";
  moi.TenTunnel = "rededo";

  // The note first: a record kept without it would hold a password nobody
  // was ever told, above all under the service, where nothing reads the
  // console. Without the record the next start simply tries again. Both
  // under the save lock, so that of two first starts at once only one
  // writes them, and the other takes its record.
  std::string ghiChu = platform::noiDuongDan(so.thuMuc(), kTenFileMatKhauBanDau);
  bool daTao = false;
  Loi loi = so.taoLanDau(
      [&](CauHinh& ch) {
        if (Loi l = so.moiTruong().ghiFile(ghiChu, ghiChuMatKhau(matKhau), 0600, false)) {
          return l.boc("ghi file mat khau loi");
        }
        ch = std::move(moi);
        return Loi();
      },
      daTao);
  if (loi || !daTao) return loi;
  so.moiTruong().inRa(bangKhoiTao(matKhau));
  std::fflush(stdout);
  return Loi();
}
