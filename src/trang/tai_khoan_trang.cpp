// "/taikhoan": the session's own account. Shows its second factor (a new
// secret and its QR code while it is off), its password form (the primary
// administrator's stays on the settings page), its live sessions (every
// account's for an administrator) and, for an administrator, the accounts.
// POST, from this site's own page only, acts on the session's own account:
// turning TOTP on (with a code of the secret shown) or off (with a current
// code), changing the password, ending a session of its own or all the
// others. Every change is logged with the account that made it.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "data/ma_du_phong.h"
#include "data/mat_ma.h"
#include "data/tai_khoan.h"
#include "data/thoi_diem.h"
#include "data/totp.h"
#include "may_chu/bao_ve.h"
#include "may_chu/dia_chi_khach.h"
#include "may_chu/nguon_yeu_cau.h"
#include "trang/cua_dang_nhap.h"
#include "trang/hai_buoc.h"
#include "trang/nhat_ky_viec.h"
#include "trang/tai_khoan_chung.h"
#include "trang/thong_bao.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"

namespace web {
namespace {

// The login's moment as local time, "15:04:05 02/01/2006".
std::string gioBatDau(platform::MoiTruong& mt, int64_t unixNs) {
  int64_t giay = unixNs / 1000000000 + mt.bayGio().lechGiay;
  int64_t ngay = giay / 86400, trongNgay = giay % 86400;
  if (trongNgay < 0) {
    trongNgay += 86400;
    --ngay;
  }
  int64_t nam = 0;
  int thang = 0, ngayThang = 0;
  ngayThangTuEpoch(ngay, nam, thang, ngayThang);
  char s[96];
  std::snprintf(s, sizeof s, "%02d:%02d:%02d %02d/%02d/%04d", static_cast<int>(trongNgay / 3600),
                static_cast<int>(trongNgay / 60 % 60), static_cast<int>(trongNgay % 60), ngayThang,
                thang, static_cast<int>(nam));
  return s;
}

DuLieuTrang dsPhien(UngDungWeb& ud, const YeuCau& r, const std::string& ten, bool quanTri) {
  const std::string idNay = BoPhien::idCua(r);
  DuLieuTrang ds{DuLieuTrang::type::list};
  for (const ThongTinPhien& p : ud.phien().danhSach(quanTri ? std::nullopt : std::optional(ten))) {
    DuLieuTrang d;
    d.set("Id", p.id);
    d.set("TaiKhoan", p.taiKhoan);
    d.set("DiaChi", p.diaChi);
    d.set("BatDau", gioBatDau(ud.moiTruong(), p.batDauUnixNs));
    d.set("LanCuoi", p.nghiNs < 1000000000 ? std::string("vừa xong") : docKhoangCach(p.nghiNs));
    d.set("LaPhienNay", p.id == idNay);
    d.set("CuaToi", p.taiKhoan == ten);
    ds.push_back(d);
  }
  return ds;
}

DuLieuTrang dsTaiKhoan(const std::vector<TaiKhoan>& cac, const std::string& ten) {
  DuLieuTrang ds{DuLieuTrang::type::list};
  for (size_t i = 0; i < cac.size(); ++i) {
    const TaiKhoan& tk = cac[i];
    DuLieuTrang d;
    d.set("Stt", std::to_string(i));
    d.set("Ten", tk.Ten);
    d.set("LaChinh", i == 0);
    d.set("LaToi", tk.Ten == ten);
    d.set("QuanTri", tk.VaiTro == kVaiTroQuanTri);
    d.set("CoTotp", !tk.Totp.empty());
    ds.push_back(d);
  }
  return ds;
}

// The page of account ten; maMoi: the recovery codes just made, shown once.
void hienTaiKhoan(UngDungWeb& ud, const YeuCau& r, const std::string& ten, TraLoi& w,
                  const std::vector<std::string>& maMoi = {}) {
  std::optional<TaiKhoan> tk;
  std::vector<TaiKhoan> cac;
  bool laChinh = false;
  ud.so().doc([&](const CauHinh& cfg) {
    tk = timTaiKhoan(cfg, ten);
    laChinh = laTaiKhoanChinh(cfg, ten);
    cac = moiTaiKhoan(cfg);
  });
  if (!tk) {
    w.chuyenHuong(303, "/login");
    return;
  }
  const bool quanTri = tk->VaiTro == kVaiTroQuanTri;
  DuLieuTrang d;
  d.set("Ten", ten);
  d.set("LaQuanTri", quanTri);
  d.set("LaChinh", laChinh);
  d.set("CoTotp", !tk->Totp.empty());
  d.set("SoMaDuPhong", std::to_string(tk->MaDuPhong.size()));
  if (tk->Totp.empty()) {
    // A new secret at every showing; it is stored only once a code of it
    // comes back.
    std::string khoa = taoKhoaTotp();
    d.set("KhoaMoi", khoa);
    d.set("UrlOtpauth", urlOtpauth(ten, khoa));
  }
  DuLieuTrang ma{DuLieuTrang::type::list};
  for (const std::string& m : maMoi) ma.push_back(DuLieuTrang(m));
  d.set("CoMaDuPhongMoi", !maMoi.empty());
  d.set("MaDuPhongMoi", ma);
  d.set("Phien", dsPhien(ud, r, ten, quanTri));
  if (quanTri) d.set("DsTaiKhoan", dsTaiKhoan(cac, ten));
  std::string tb = docThongBao(r, "tb"), loi = docThongBao(r, "loi");
  if (!tb.empty()) d.set("ThongBao", tb);
  if (!loi.empty()) d.set("Loi", loi);
  ud.hienTrang(w, "taikhoan.html", d);
  datKhongCache(w);  // the page may hold a TOTP secret or recovery codes
}

// A code typed for a change of the second factor counts as a login
// attempt of this address and account: a stolen session cannot try codes
// without limit.
bool xinThuMa(UngDungWeb& ud, const YeuCau& r, const std::string& ten) {
  return ud.gioiHan().xinThu(khoaLuotThu(r.diaChiKhach, ten, std::nullopt)) == 0;
}

void batTotp(UngDungWeb& ud, const YeuCau& r, const std::string& ten, TraLoi& w) {
  const std::string khoa = r.giaTriForm("khoa");
  KetQua<std::string> giai = giaiBase32(khoa);
  int64_t buoc = buocTotp(ud.moiTruong().unixNanoBayGio() / 1000000000);
  std::optional<int64_t> khop;
  if (!giai.loi && giai.giaTri.size() >= 10) khop = khopTotp(khoa, r.giaTriForm("ma"), buoc);
  if (!khop || !ud.buocDaNhan().nhan(ten, *khop)) {
    w.chuyenHuong(
        303, diTaiKhoan(r, "loi",
                        "Mã xác thực không đúng: chưa bật xác thực hai bước. Hãy thử mã mới."));
    return;
  }
  std::vector<std::string> ma = taoMaDuPhong();
  std::vector<std::string> daBam;
  for (const std::string& m : ma) daBam.push_back(bamMaDuPhong(m));
  Loi loi = suaTaiKhoan(ud.so(), ten, [&](TaiKhoan& tk) {
    if (!tk.Totp.empty()) return Loi("da bat");
    tk.Totp = khoa;
    tk.MaDuPhong = daBam;
    return Loi();
  });
  if (loi) {
    w.chuyenHuong(303, diTaiKhoan(r, "loi", "Chưa bật xác thực hai bước: " + loi.text()));
    return;
  }
  ghiViecTaiKhoan(ud.nhatKy(r), "Bat xac thuc hai buoc:", ten);
  // Shown in this answer only: the codes never travel in a URL.
  hienTaiKhoan(ud, r, ten, w, ma);
}

void tatTotp(UngDungWeb& ud, const YeuCau& r, const std::string& ten, TraLoi& w) {
  std::optional<TaiKhoan> tk =
      ud.so().doc([&](const CauHinh& cfg) { return timTaiKhoan(cfg, ten); });
  if (!tk || tk->Totp.empty()) {
    w.chuyenHuong(303, "/taikhoan");
    return;
  }
  if (!xinThuMa(ud, r, ten)) {
    w.chuyenHuong(303, diTaiKhoan(r, "loi", "Đã nhập sai quá nhiều lần: chờ một lát rồi thử lại."));
    return;
  }
  int64_t giay = ud.moiTruong().unixNanoBayGio() / 1000000000;
  if (kiemTraMaHaiBuoc(ud.so(), ud.buocDaNhan(), *tk, r.giaTriForm("ma"), giay) == KetQuaMa::Sai) {
    ghiViec(ud.nhatKy(r), "Tat xac thuc hai buoc loi:", "ma sai");
    w.chuyenHuong(303, diTaiKhoan(r, "loi", "Mã xác thực không đúng: xác thực hai bước vẫn bật."));
    return;
  }
  ud.gioiHan().thanhCong(khoaLuotThu(r.diaChiKhach, ten, std::nullopt));
  Loi loi = suaTaiKhoan(ud.so(), ten, [](TaiKhoan& t) {
    t.Totp.clear();
    t.MaDuPhong.clear();
    return Loi();
  });
  if (loi) {
    w.chuyenHuong(303, diTaiKhoan(r, "loi", "Lưu lỗi: " + loi.text()));
    return;
  }
  ghiViecTaiKhoan(ud.nhatKy(r), "Tat xac thuc hai buoc:", ten);
  w.chuyenHuong(303, diTaiKhoan(r, "tb", "Đã tắt xác thực hai bước."));
}

void doiMatKhau(UngDungWeb& ud, const YeuCau& r, const std::string& ten, TraLoi& w) {
  std::optional<TaiKhoan> tk =
      ud.so().doc([&](const CauHinh& cfg) { return timTaiKhoan(cfg, ten); });
  bool laChinh = ud.so().doc([&](const CauHinh& cfg) { return laTaiKhoanChinh(cfg, ten); });
  if (!tk || laChinh) {
    // The primary administrator's password is changed on the settings page.
    w.chuyenHuong(303, "/thietlap");
    return;
  }
  const std::string moi = r.giaTriForm("mat_khau_moi");
  if (const char* sai = saiMatKhauMoi(moi)) {
    w.chuyenHuong(303, diTaiKhoan(r, "loi", thongBaoMatKhau(sai)));
    return;
  }
  if (r.giaTriForm("mat_khau_nhap_lai") != moi) {
    w.chuyenHuong(
        303, diTaiKhoan(r, "loi", "Hai lần nhập mật khẩu mới không khớp nhau: mật khẩu chưa đổi."));
    return;
  }
  if (!xinThuMa(ud, r, ten)) {
    w.chuyenHuong(303, diTaiKhoan(r, "loi", "Đã nhập sai quá nhiều lần: chờ một lát rồi thử lại."));
    return;
  }
  if (!kiemTraMatKhau(r.giaTriForm("mat_khau_hien_tai"), tk->Salt, tk->Hash)) {
    ghiViec(ud.nhatKy(r), "Doi mat khau loi:", "mat khau hien tai sai");
    w.chuyenHuong(303, diTaiKhoan(r, "loi", "Mật khẩu hiện tại không đúng: mật khẩu chưa đổi."));
    return;
  }
  ud.gioiHan().thanhCong(khoaLuotThu(r.diaChiKhach, ten, std::nullopt));
  const std::string salt = chuoiNgauNhien(16), hash = bamMatKhau(moi, salt);
  Loi loi = suaTaiKhoan(ud.so(), ten, [&](TaiKhoan& t) {
    t.Salt = salt;
    t.Hash = hash;
    return Loi();
  });
  if (loi) {
    w.chuyenHuong(303, diTaiKhoan(r, "loi", "Lưu lỗi: " + loi.text()));
    return;
  }
  // Whoever knew the old password is logged out; this browser stays.
  ud.phien().xoaPhienKhac(r);
  ghiViecTaiKhoan(ud.nhatKy(r), "Doi mat khau:", ten);
  w.chuyenHuong(
      303, diTaiKhoan(r, "tb", "Đã đổi mật khẩu. Các phiên khác của tài khoản này đã kết thúc."));
}

}  // namespace

void xuLyTaiKhoan(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  const std::string ten = ud.taiKhoan(r);
  if (r.phuongThuc != "POST") {
    hienTaiKhoan(ud, r, ten, w);
    return;
  }
  if (!tuTrangNay(r)) {
    w.chuyenHuong(303, "/");
    return;
  }
  const std::string viec = r.giaTriForm("viec");
  if (viec == "bat_totp") {
    batTotp(ud, r, ten, w);
  } else if (viec == "tat_totp") {
    tatTotp(ud, r, ten, w);
  } else if (viec == "doi_mat_khau") {
    doiMatKhau(ud, r, ten, w);
  } else if (viec == "ket_thuc") {
    bool xong = ud.phien().xoaTheoId(r.giaTriForm("id"), ten).has_value();
    if (xong) ghiViecTaiKhoan(ud.nhatKy(r), "Ket thuc phien:", ten);
    w.chuyenHuong(303, diTaiKhoan(r, xong ? "tb" : "loi",
                                  xong ? "Đã kết thúc phiên." : "Không còn phiên này."));
  } else if (viec == "ket_thuc_khac") {
    ud.phien().xoaPhienKhac(r);
    ghiViecTaiKhoan(ud.nhatKy(r), "Ket thuc cac phien khac:", ten);
    w.chuyenHuong(303, diTaiKhoan(r, "tb", "Đã kết thúc các phiên khác của tài khoản này."));
  } else {
    w.chuyenHuong(303, "/taikhoan");
  }
}

}  // namespace web
