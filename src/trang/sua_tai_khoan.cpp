// "/taikhoan/sua": an administrator's changes to the accounts (POST from
// this site's own page only; anything else goes back to "/taikhoan"): add
// one, change a role, set a password, turn off another account's second
// factor, remove one, end any session. The primary administrator keeps its
// role and its place, and its password is changed on the settings page. An
// administrator does not change its own role or remove itself here. Every
// change is logged with the account that made it; removing an account or
// changing its password or role ends all its sessions.
#include <algorithm>
#include <optional>
#include <string>

#include "data/mat_ma.h"
#include "data/tai_khoan.h"
#include "may_chu/nguon_yeu_cau.h"
#include "trang/nhat_ky_viec.h"
#include "trang/tai_khoan_chung.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"

namespace web {
namespace {

// The result of one change: the notice, and whether it is a refusal.
struct KetQuaSua {
  bool loi = false;
  std::string thongBao;
};
KetQuaSua tuChoi(const std::string& s) { return {true, s}; }
KetQuaSua xong(const std::string& s) { return {false, s}; }

// The notice of saiTenTaiKhoanMoi's refusal. The name is refused, never
// changed: it is what its owner types at login.
std::string thongBaoTen(const std::string& sai) {
  if (sai == "ten_utf8") return "Tên đăng nhập có byte không phải UTF-8: chưa thêm.";
  if (sai == "ten_dau_cuoi") {
    return "Tên đăng nhập không được bắt đầu hay kết thúc bằng khoảng trắng hoặc ký tự ẩn: chưa "
           "thêm.";
  }
  return "Tên đăng nhập phải có 1–64 ký tự, không có ký tự điều khiển: chưa thêm.";
}

KetQuaSua them(UngDungWeb& ud, const YeuCau& r) {
  const std::string ten = r.giaTriForm("ten"), vaiTro = r.giaTriForm("vai_tro");
  const std::string matKhau = r.giaTriForm("mat_khau");
  if (const char* sai = saiTenTaiKhoanMoi(ten)) return tuChoi(thongBaoTen(sai));
  if (!laVaiTro(vaiTro)) return tuChoi("Vai trò không hợp lệ: chưa thêm.");
  if (const char* sai = saiMatKhauMoi(matKhau)) return tuChoi(thongBaoMatKhau(sai));
  const std::string salt = chuoiNgauNhien(16), hash = bamMatKhau(matKhau, salt);
  Loi loi = ud.so().thayDoi([&](CauHinh& cfg) {
    if (timTaiKhoan(cfg, ten)) return Loi("trung");
    TaiKhoan tk;
    tk.Ten = ten;
    tk.Hash = hash;
    tk.Salt = salt;
    tk.VaiTro = vaiTro;
    cfg.DsTaiKhoan.push_back(tk);
    return Loi();
  });
  if (loi && loi.text() == "trung") return tuChoi("Đã có tài khoản «" + ten + "»: chưa thêm.");
  if (loi) return tuChoi("Lưu lỗi: " + loi.text());
  ghiViecTaiKhoan(ud.nhatKy(r), "Them tai khoan:", ten, "vai_tro=" + vaiTro);
  return xong("Đã thêm tài khoản «" + ten + "».");
}

// The account of the form, when this administrator may change it: not the
// primary, not itself.
std::optional<std::string> taiKhoanKhac(UngDungWeb& ud, const YeuCau& r, KetQuaSua& kq) {
  const std::string ten = r.giaTriForm("ten");
  bool co = false, chinh = false;
  ud.so().doc([&](const CauHinh& cfg) {
    co = timTaiKhoan(cfg, ten).has_value();
    chinh = laTaiKhoanChinh(cfg, ten);
  });
  if (!co) {
    kq = tuChoi("Không có tài khoản này.");
  } else if (chinh) {
    kq = tuChoi(
        "Tài khoản quản trị chính luôn là quản trị, không xóa được; mật khẩu của nó đổi trong "
        "Thiết lập.");
  } else if (ten == ud.taiKhoan(r)) {
    kq = tuChoi("Không tự đổi vai trò hay tự xóa tài khoản của mình.");
  } else {
    return ten;
  }
  return std::nullopt;
}

KetQuaSua doiVaiTro(UngDungWeb& ud, const YeuCau& r) {
  KetQuaSua kq;
  std::optional<std::string> ten = taiKhoanKhac(ud, r, kq);
  if (!ten) return kq;
  const std::string vaiTro = r.giaTriForm("vai_tro");
  if (!laVaiTro(vaiTro)) return tuChoi("Vai trò không hợp lệ.");
  if (Loi loi = suaTaiKhoan(ud.so(), *ten, [&](TaiKhoan& tk) {
        tk.VaiTro = vaiTro;
        return Loi();
      })) {
    return tuChoi("Lưu lỗi: " + loi.text());
  }
  ud.phien().xoaCuaTaiKhoan(*ten);
  ghiViecTaiKhoan(ud.nhatKy(r), "Doi vai tro tai khoan:", *ten, "vai_tro=" + vaiTro);
  return xong("Đã đổi vai trò của «" + *ten + "»; các phiên của tài khoản đó đã kết thúc.");
}

KetQuaSua datMatKhau(UngDungWeb& ud, const YeuCau& r) {
  KetQuaSua kq;
  std::optional<std::string> ten = taiKhoanKhac(ud, r, kq);
  if (!ten) return kq;
  const std::string matKhau = r.giaTriForm("mat_khau");
  if (const char* sai = saiMatKhauMoi(matKhau)) return tuChoi(thongBaoMatKhau(sai));
  const std::string salt = chuoiNgauNhien(16), hash = bamMatKhau(matKhau, salt);
  if (Loi loi = suaTaiKhoan(ud.so(), *ten, [&](TaiKhoan& tk) {
        tk.Salt = salt;
        tk.Hash = hash;
        return Loi();
      })) {
    return tuChoi("Lưu lỗi: " + loi.text());
  }
  ud.phien().xoaCuaTaiKhoan(*ten);
  ghiViecTaiKhoan(ud.nhatKy(r), "Dat lai mat khau tai khoan:", *ten);
  return xong("Đã đặt mật khẩu mới cho «" + *ten + "»; các phiên của tài khoản đó đã kết thúc.");
}

KetQuaSua tatTotpKhac(UngDungWeb& ud, const YeuCau& r) {
  const std::string ten = r.giaTriForm("ten");
  // Its own second factor is turned off with a code, on "/taikhoan".
  if (ten == ud.taiKhoan(r)) return tuChoi("Tắt xác thực hai bước của mình ở phần trên, bằng mã.");
  if (Loi loi = suaTaiKhoan(ud.so(), ten, [](TaiKhoan& tk) {
        tk.Totp.clear();
        tk.MaDuPhong.clear();
        return Loi();
      })) {
    return tuChoi("Không tắt được: " + loi.text());
  }
  ghiViecTaiKhoan(ud.nhatKy(r), "Tat xac thuc hai buoc tai khoan:", ten);
  return xong("Đã tắt xác thực hai bước của «" + ten + "».");
}

KetQuaSua xoa(UngDungWeb& ud, const YeuCau& r) {
  KetQuaSua kq;
  std::optional<std::string> ten = taiKhoanKhac(ud, r, kq);
  if (!ten) return kq;
  Loi loi = ud.so().thayDoi([&](CauHinh& cfg) {
    auto& ds = cfg.DsTaiKhoan;
    ds.erase(
        std::remove_if(ds.begin(), ds.end(), [&](const TaiKhoan& tk) { return tk.Ten == *ten; }),
        ds.end());
    return Loi();
  });
  if (loi) return tuChoi("Lưu lỗi: " + loi.text());
  ud.phien().xoaCuaTaiKhoan(*ten);
  ghiViecTaiKhoan(ud.nhatKy(r), "Xoa tai khoan:", *ten);
  return xong("Đã xóa tài khoản «" + *ten + "».");
}

KetQuaSua ketThuc(UngDungWeb& ud, const YeuCau& r) {
  std::optional<std::string> cua = ud.phien().xoaTheoId(r.giaTriForm("id"), std::nullopt);
  if (!cua) return tuChoi("Không còn phiên này.");
  ghiViecTaiKhoan(ud.nhatKy(r), "Ket thuc phien:", *cua);
  return xong("Đã kết thúc một phiên của «" + *cua + "».");
}

}  // namespace

void xuLySuaTaiKhoan(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (r.phuongThuc != "POST") {
    w.chuyenHuong(303, "/taikhoan");
    return;
  }
  if (!tuTrangNay(r)) {
    w.chuyenHuong(303, "/");
    return;
  }
  const std::string viec = r.giaTriForm("viec");
  KetQuaSua kq;
  if (viec == "them") {
    kq = them(ud, r);
  } else if (viec == "vai_tro") {
    kq = doiVaiTro(ud, r);
  } else if (viec == "dat_mat_khau") {
    kq = datMatKhau(ud, r);
  } else if (viec == "tat_totp") {
    kq = tatTotpKhac(ud, r);
  } else if (viec == "xoa") {
    kq = xoa(ud, r);
  } else if (viec == "ket_thuc") {
    kq = ketThuc(ud, r);
  } else {
    w.chuyenHuong(303, "/taikhoan");
    return;
  }
  w.chuyenHuong(303, diTaiKhoan(r, kq.loi ? "loi" : "tb", kq.thongBao) + "#ds-tai-khoan");
}

}  // namespace web
