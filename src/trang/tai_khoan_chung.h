// What the account pages share: their redirect with a notice, one change
// of one account, and the texts of a refused password.
#pragma once

#include <functional>
#include <string>

#include "data/cau_hinh.h"
#include "data/so_dang_ky.h"
#include "may_chu/http.h"
#include "platform/loi.h"

namespace web {

// "/taikhoan?<ten>=<notice>&ky_<ten>=<signature>": ten is "tb" for a
// success, "loi" for a refusal; signed for the session r carries.
std::string diTaiKhoan(const YeuCau& r, const std::string& ten, const std::string& thongBao);

// One change of the registry that edits the account named ten through sua;
// an error when there is no such account, or sua's or the save's.
Loi suaTaiKhoan(SoDangKy& so, const std::string& ten, const std::function<Loi(TaiKhoan&)>& sua);

// The notice of saiMatKhauMoi's refusal.
std::string thongBaoMatKhau(const char* sai);

}  // namespace web
