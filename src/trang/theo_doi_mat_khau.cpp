/*
 * Notices a changed administrator password by comparing the stored hash with the one last seen.
 */
#include "trang/theo_doi_mat_khau.h"

#include "platform/nhat_ky.h"

namespace web {

std::string TheoDoiMatKhau::hashHienTai() const {
  return so_.doc([](const CauHinh& cfg) { return cfg.AdminHash; });
}

bool TheoDoiMatKhau::kiemTra(bool epDoc) {
  int64_t bayGio = mt_.donDieuNano();
  int64_t lan = lanDoc_.load(std::memory_order_relaxed);
  // kChuaDoc is tested before the subtraction, which would overflow with INT64_MIN.
  if (epDoc || lan == kChuaDoc || bayGio - lan >= kKhoangDocNs) {
    lanDoc_.store(bayGio, std::memory_order_relaxed);
    so_.dongBoTaiKhoan();
  }
  std::lock_guard<std::mutex> giu(mu_);
  // Read under mu_, so a save running in luu() has recorded its own hash first.
  std::string hash = hashHienTai();
  if (!daDoc_) {
    // The first call only records the hash and ends no session.
    daDoc_ = true;
    daThay_ = std::move(hash);
    return false;
  }
  if (hash == daThay_) return false;
  daThay_ = std::move(hash);
  // The other accounts' passwords did not change: their sessions stay.
  phien_.xoaCuaTaiKhoan(so_.doc([](const CauHinh& cfg) { return cfg.AdminUser; }));
  gioiHan_.xoaHet();
  mt_.ghiNhatKy(
      {"Mat khau quan tri da dat lai: ket thuc moi phien cua tai khoan nay, xoa gioi "
       "han dang nhap"});
  return true;
}

}  // namespace web
