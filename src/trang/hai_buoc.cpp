/*
 * Tries the code as TOTP first and as a recovery code otherwise; reuse is stopped by the
 * remembered step for the first and by removing the stored entry for the second.
 */
#include "trang/hai_buoc.h"

#include <algorithm>
#include <optional>

#include "data/ma_du_phong.h"
#include "data/tai_khoan.h"
#include "data/totp.h"

namespace web {

bool BuocDaNhan::nhan(const std::string& taiKhoan, int64_t buoc) {
  std::lock_guard<std::mutex> giu(mu_);
  auto it = buoc_.find(taiKhoan);
  if (it != buoc_.end() && buoc <= it->second) return false;
  buoc_[taiKhoan] = buoc;
  return true;
}

KetQuaMa kiemTraMaHaiBuoc(SoDangKy& so, BuocDaNhan& daNhan, const TaiKhoan& tk,
                          const std::string& ma, int64_t unixGiay) {
  if (std::optional<int64_t> buoc = khopTotp(tk.Totp, ma, buocTotp(unixGiay))) {
    // A matching step already used fails at once, without trying the recovery codes.
    return daNhan.nhan(tk.Ten, *buoc) ? KetQuaMa::Totp : KetQuaMa::Sai;
  }
  std::optional<size_t> i = timMaDuPhong(tk.MaDuPhong, ma);
  if (!i) return KetQuaMa::Sai;
  const std::string daBam = tk.MaDuPhong[*i];
  bool conMa = false;
  Loi loi = so.thayDoi([&](CauHinh& cfg) {
    // tk may be older than the record, so account and code are looked up again inside the change;
    // a code spent meanwhile is not found.
    std::optional<TaiKhoan> moi = timTaiKhoan(cfg, tk.Ten);
    if (!moi) return Loi("khong con tai khoan");
    auto it = std::find(moi->MaDuPhong.begin(), moi->MaDuPhong.end(), daBam);
    if (it == moi->MaDuPhong.end()) return Loi("ma da dung");
    moi->MaDuPhong.erase(it);
    conMa = ganTaiKhoan(cfg, *moi);
    return Loi();
  });
  return !loi && conMa ? KetQuaMa::DuPhong : KetQuaMa::Sai;
}

}  // namespace web
