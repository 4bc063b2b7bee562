// The administrator's password as the running site sees it. The console
// command dat-lai-mat-khau writes a new one into rededo.json while the service
// may be running; the site notices it here, takes it over from the file, ends
// every session of that account (the other accounts' stay) and clears the
// login limiter, so whoever was logged in with the old password is out and
// the administrator can log in at once.
//
// Owned by the web application (trang/ung_dung_web.h). Its lock is taken
// before the registry's, never while holding it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "data/so_dang_ky.h"
#include "platform/moi_truong.h"
#include "trang/gioi_han_dang_nhap.h"
#include "trang/phien.h"

namespace web {

class TheoDoiMatKhau {
 public:
  // The file is read at most once per kKhoangDocNs unless asked to.
  static constexpr int64_t kKhoangDocNs = 1000000000LL;

  TheoDoiMatKhau(platform::MoiTruong& mt, SoDangKy& so, BoPhien& phien, GioiHanDangNhap& gioiHan)
      : mt_(mt), so_(so), phien_(phien), gioiHan_(gioiHan) {}

  // Before a request is let in: reads the file's credentials (every time with
  // epDoc, as a login does; otherwise at most once per kKhoangDocNs), and when
  // the password is no longer the one last seen, ends every session of the
  // primary administrator and clears the login limiter. True when it did.
  bool kiemTra(bool epDoc);

  // Runs luu, a save of this site that may change the password itself (the
  // settings page) to the one hashed as hashMoi ("" when it does not): that
  // password then counts as seen, not as a reset. Only that one: a save
  // takes a reset made from the console meanwhile over from the file (see
  // SoDangKy::thayDoi), and the next look still finds the reset and ends
  // its sessions.
  template <class F>
  auto luu(const std::string& hashMoi, F&& luu) {
    std::lock_guard<std::mutex> giu(mu_);
    auto kq = luu();
    if (!hashMoi.empty() && hashHienTai() == hashMoi) {
      daDoc_ = true;
      daThay_ = hashMoi;
    }
    return kq;
  }

 private:
  std::string hashHienTai() const;

  platform::MoiTruong& mt_;
  SoDangKy& so_;
  BoPhien& phien_;
  GioiHanDangNhap& gioiHan_;
  static constexpr int64_t kChuaDoc = INT64_MIN;
  std::atomic<int64_t> lanDoc_{kChuaDoc};  // when the file was last read
  std::mutex mu_;
  bool daDoc_ = false;  // daThay_ holds a hash; guarded by mu_
  std::string daThay_;  // the hash last seen; guarded by mu_
};

}  // namespace web
