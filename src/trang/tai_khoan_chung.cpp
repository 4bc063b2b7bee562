/*
 * Builds the account pages' redirect address and password notices, and applies an edit to one
 * account within a single registry change.
 */
#include "trang/tai_khoan_chung.h"

#include <optional>

#include "data/tai_khoan.h"
#include "trang/thong_bao.h"

namespace web {

std::string diTaiKhoan(const YeuCau& r, const std::string& ten, const std::string& thongBao) {
  return "/taikhoan?" + thamSoThongBao(r, ten, thongBao);
}

// sua edits a copy, which ganTaiKhoan puts back only on success, so an edit it refuses leaves cfg
// untouched.
Loi suaTaiKhoan(SoDangKy& so, const std::string& ten, const std::function<Loi(TaiKhoan&)>& sua) {
  return so.thayDoi([&](CauHinh& cfg) {
    std::optional<TaiKhoan> tk = timTaiKhoan(cfg, ten);
    if (!tk) return Loi("khong co tai khoan nay");
    if (Loi loi = sua(*tk)) return loi;
    ganTaiKhoan(cfg, *tk);
    return Loi();
  });
}

// sai must not be null.
std::string thongBaoMatKhau(const char* sai) {
  if (std::string(sai) == "mat_khau_trang") {
    return "Mật khẩu không được chỉ gồm khoảng trắng: mật khẩu chưa đổi.";
  }
  return "Mật khẩu phải có ít nhất 8 ký tự: mật khẩu chưa đổi.";
}

}  // namespace web
