// The second factor of a login or of a change to it: a TOTP code (the step
// before, the current one or the one after) that no login of the account has
// used yet, or an unused recovery code, which is then spent.
//
// The last step used is remembered per account in memory only. After a
// restart a code seen before it could be used once more within its 90
// seconds, and only together with the account's password; a restart of
// the service takes an administrator of the machine, who holds the file
// anyway. Keeping it in memory spares a save of the file at every login.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "data/cau_hinh.h"
#include "data/so_dang_ky.h"

namespace web {

class BuocDaNhan {
 public:
  // True when buoc is later than every step taiKhoan used before; it then
  // becomes the last used.
  bool nhan(const std::string& taiKhoan, int64_t buoc);

 private:
  std::mutex mu_;
  std::map<std::string, int64_t> buoc_;  // guarded by mu_
};

enum class KetQuaMa {
  Sai,      // neither a current unused code nor an unused recovery code
  Totp,     // a current code, now used
  DuPhong,  // a recovery code, now spent and saved
};

// Checks ma for the account tk, whose TOTP is on, at unixGiay. A recovery
// code is spent by one change of so, which fails (Sai) when a concurrent
// login spent it first or the save fails.
KetQuaMa kiemTraMaHaiBuoc(SoDangKy& so, BuocDaNhan& daNhan, const TaiKhoan& tk,
                          const std::string& ma, int64_t unixGiay);

}  // namespace web
