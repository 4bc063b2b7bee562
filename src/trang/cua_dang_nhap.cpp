#include "trang/cua_dang_nhap.h"

#include <utility>

#include "data/mat_ma.h"
#include "data/so_dang_ky.h"
#include "data/tai_khoan.h"
#include "may_chu/dia_chi_khach.h"
#include "may_chu/nguon_yeu_cau.h"
#include "platform/nhat_ky.h"
#include "trang/gioi_han_dang_nhap.h"
#include "trang/hai_buoc.h"
#include "trang/nhat_ky_viec.h"
#include "trang/phien.h"
#include "trang/ung_dung_web.h"

namespace web {
namespace {

// The account whose name and password these are.
std::optional<TaiKhoan> khopTaiKhoan(const SoDangKy& so, const std::string& user,
                                     const std::string& pass) {
  std::optional<TaiKhoan> tk;
  std::string salt, hash;
  so.doc([&](const CauHinh& cfg) {
    tk = timTaiKhoan(cfg, user);
    salt = tk ? tk->Salt : cfg.AdminSalt;
    hash = tk ? tk->Hash : cfg.AdminHash;
  });
  // The password is hashed whatever the user name, so that the time of the
  // answer does not tell whether the name was right.
  bool khopMatKhau = kiemTraMatKhau(pass, salt, hash);
  return khopMatKhau && tk ? tk : std::nullopt;
}

// The account's second factor, when it has one: right or not.
bool khopHaiBuoc(UngDungWeb& ud, const TaiKhoan& tk, const YeuCau& r) {
  if (tk.Totp.empty()) return true;
  platform::MoiTruong& mt = ud.moiTruong();
  KetQuaMa kq = kiemTraMaHaiBuoc(ud.so(), ud.buocDaNhan(), tk, r.giaTriForm("ma"),
                                 mt.unixNanoBayGio() / 1000000000);
  if (kq == KetQuaMa::DuPhong) {
    ghiViec(NhatKyViec{mt, ud.lichSu(), tk.Ten, r.diaChiKhach}, "Dang nhap bang ma du phong:",
            "con " + std::to_string(tk.MaDuPhong.size() - 1) + " ma");
  }
  return kq != KetQuaMa::Sai;
}

// Whole seconds, rounded up, of a wait in nanoseconds.
int64_t soGiay(int64_t ns) { return (ns + 999999999) / 1000000000; }

void hienTuChoi(const UngDungWeb& ud, TraLoi& w, int64_t giay, const std::string& user) {
  DuLieuTrang duLieu;
  duLieu.set("ChoGiay", std::to_string(giay));
  duLieu.set("User", user);
  ud.hienTrang(w, "login.html", duLieu);
  w.trangThai = 429;
  w.datTieuDe("Retry-After", std::to_string(giay));
}

void traLoiCam(TraLoi& w) {
  w = TraLoi();
  w.trangThai = 403;
  w.datTieuDe("Content-Type", "text/plain; charset=utf-8");
  w.than = "403 Forbidden\n";
}

std::string khoaDiaChiCua(const std::string& diaChiKhach) {
  return "dia chi " + khoaDiaChi(diaChiKhach);
}

// A hash: a name of any length takes the same room in the table.
std::string khoaTen(const std::string& user) { return "ten " + maHex(sha256(user)); }

}  // namespace

std::vector<std::string> khoaLuotThu(const std::string& diaChiKhach, const std::string& user,
                                     const std::optional<std::string>& thietBi) {
  if (thietBi) return {"thiet bi " + *thietBi};
  return {khoaDiaChiCua(diaChiKhach), khoaTen(user)};
}

CuaDangNhap::CuaDangNhap(CookieThietBi cookie, platform::MoiTruong& mt)
    : mt_(mt), cookie_(std::move(cookie)), nhatKyTuChoi_(mt) {}

void CuaDangNhap::ghiTuChoi(const YeuCau& r, const std::string& lyDo) {
  std::optional<uint64_t> boQua = nhatKyTuChoi_.ghiDuoc(khoaDiaChi(r.diaChiKhach));
  if (!boQua) return;
  std::string dong = "Tu choi dang nhap tu " + chuanHoaDiaChi(r.diaChiKhach) + ": " + lyDo;
  if (*boQua > 0) dong += " (them " + std::to_string(*boQua) + " lan tu choi khong ghi)";
  mt_.ghiNhatKy({dong});
}

void CuaDangNhap::xuLy(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (r.phuongThuc != "POST") {
    if (ud.phien().daDangNhap(r)) {
      w.chuyenHuong(303, "/");
    } else {
      ud.hienTrang(w, "login.html", DuLieuTrang());
    }
    return;
  }
  if (!tuTrangNayChac(r)) {
    ghiTuChoi(r, "gui tu trang khac");
    traLoiCam(w);
    return;
  }
  std::string diaChi = chuanHoaDiaChi(r.diaChiKhach);
  std::string user = r.giaTriForm("user");
  std::optional<std::string> thietBi = cookie_.thietBi(r, user);
  std::vector<std::string> khoa = khoaLuotThu(r.diaChiKhach, user, thietBi);
  GioiHanDangNhap& gioiHan = ud.gioiHan();
  if (int64_t cho = gioiHan.xinThu(khoa)) {
    ghiTuChoi(r, "qua nhieu lan sai, con " + std::to_string(soGiay(cho)) + " giay");
    hienTuChoi(ud, w, soGiay(cho), user);
    return;
  }
  std::optional<TaiKhoan> tk = khopTaiKhoan(ud.so(), user, r.giaTriForm("pass"));
  // A wrong code fails as a wrong password does: the page does not tell
  // which of them was wrong, and the password stays unconfirmed.
  if (tk && khopHaiBuoc(ud, *tk, r)) {
    gioiHan.thanhCong(khoa);
    gioiHan.thanhCong(khoaLuotThu(r.diaChiKhach, user, std::nullopt));
    mt_.ghiNhatKy({"Dang nhap thanh cong tu", diaChi});
    ud.phien().taoPhien(w, tk->Ten, diaChi);
    std::string giaTri = thietBi ? cookie_.giaTri(*thietBi, user) : cookie_.taoGiaTri(user);
    w.tieuDe.emplace_back("Set-Cookie", CookieThietBi::setCookie(giaTri));
    w.chuyenHuong(303, "/");
    return;
  }
  mt_.ghiNhatKy({"Dang nhap sai tu", diaChi + ",", "lan thu",
                 std::to_string(gioiHan.soLanSai(khoa.front())), "lien tiep"});
  DuLieuTrang duLieu;
  duLieu.set("Loi", std::string("Sai tai khoan hoac mat khau"));
  // Only the password is typed again.
  duLieu.set("User", user);
  if (int64_t cho = gioiHan.conCho(khoa)) duLieu.set("ChoGiay", std::to_string(soGiay(cho)));
  ud.hienTrang(w, "login.html", duLieu);
}

}  // namespace web
