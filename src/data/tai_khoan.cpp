/*
 * Presents the primary administrator's Admin* fields and the entries of DsTaiKhoan as one set of
 * TaiKhoan values. Lookups return copies, so an edit reaches the record once ganTaiKhoan writes it
 * back by name. The name and password rules return a code for the first rule broken.
 */
#include "data/tai_khoan.h"

#include "data/van_ban.h"
#include "platform/utf8.h"

bool laVaiTro(const std::string& vaiTro) {
  return vaiTro == kVaiTroQuanTri || vaiTro == kVaiTroChiXem;
}

const char* saiTenTaiKhoan(const std::string& ten) {
  if (ten.empty()) return "ten_rong";
  if (platform::utf8::soKyTu(ten) > kDoDaiTenToiDa) return "ten_dai";
  if (coKyTuDieuKhien(ten)) return "ten_ky_tu";
  return nullptr;
}

const char* saiTenTaiKhoanMoi(const std::string& ten) {
  // Comes first because the character checks below skip bytes that do not decode.
  if (!platform::utf8::hopLe(ten)) return "ten_utf8";
  if (const char* sai = saiTenTaiKhoan(ten)) return sai;
  if (coKyTuDaoChieu(ten)) return "ten_ky_tu";
  if (coDauCuoiAn(ten)) return "ten_dau_cuoi";
  return nullptr;
}

const char* saiMatKhauMoi(const std::string& matKhau) {
  if (platform::utf8::soKyTu(matKhau) < kMatKhauToiThieu) return "mat_khau_ngan";
  // Eight blanks pass the length check and are caught here.
  if (catKhoangTrang(matKhau).empty()) return "mat_khau_trang";
  return nullptr;
}

namespace {

TaiKhoan taiKhoanChinh(const CauHinh& ch) {
  TaiKhoan tk;
  tk.Ten = ch.AdminUser;
  tk.Hash = ch.AdminHash;
  tk.Salt = ch.AdminSalt;
  tk.VaiTro = kVaiTroQuanTri;
  tk.Totp = ch.AdminTotp;
  tk.MaDuPhong = ch.AdminMaDuPhong;
  return tk;
}

}  // namespace

std::optional<TaiKhoan> timTaiKhoan(const CauHinh& ch, const std::string& ten) {
  if (ten == ch.AdminUser) return taiKhoanChinh(ch);
  for (const TaiKhoan& tk : ch.DsTaiKhoan) {
    if (tk.Ten == ten) return tk;
  }
  return std::nullopt;
}

bool laTaiKhoanChinh(const CauHinh& ch, const std::string& ten) { return ten == ch.AdminUser; }

std::vector<TaiKhoan> moiTaiKhoan(const CauHinh& ch) {
  std::vector<TaiKhoan> ra{taiKhoanChinh(ch)};
  ra.insert(ra.end(), ch.DsTaiKhoan.begin(), ch.DsTaiKhoan.end());
  return ra;
}

// The name is the key, so this cannot rename: a changed Ten finds no account, or overwrites the
// one that bears it. For the primary, tk.VaiTro is ignored.
bool ganTaiKhoan(CauHinh& ch, const TaiKhoan& tk) {
  if (tk.Ten == ch.AdminUser) {
    ch.AdminHash = tk.Hash;
    ch.AdminSalt = tk.Salt;
    ch.AdminTotp = tk.Totp;
    ch.AdminMaDuPhong = tk.MaDuPhong;
    return true;
  }
  for (TaiKhoan& cu : ch.DsTaiKhoan) {
    if (cu.Ten == tk.Ten) {
      cu = tk;
      return true;
    }
  }
  return false;
}

Loi kiemTraTaiKhoan(const CauHinh& ch) {
  for (size_t i = 0; i < ch.DsTaiKhoan.size(); ++i) {
    const TaiKhoan& tk = ch.DsTaiKhoan[i];
    const std::string thu = "tai_khoan thu " + std::to_string(i + 1);
    // The looser rule: a stored name ending in a blank passes here, though saiTenTaiKhoanMoi
    // refuses it.
    if (saiTenTaiKhoan(tk.Ten) != nullptr) {
      return Loi(thu + ": \"ten\" can 1-64 ky tu, khong co ky tu dieu khien");
    }
    bool trung = tk.Ten == ch.AdminUser;
    // Looks only at earlier entries, so the later of two equals is reported: with indexes 0 and 2
    // alike, the error names account 3.
    for (size_t k = 0; k < i; ++k) trung = trung || ch.DsTaiKhoan[k].Ten == tk.Ten;
    if (trung) return Loi(thu + ": \"ten\" trung voi tai khoan khac");
    if (!laVaiTro(tk.VaiTro)) return Loi(thu + ": \"vai_tro\" can quan_tri hoac chi_xem");
    if (tk.Hash.empty() || tk.Salt.empty()) return Loi(thu + ": \"hash\" hoac \"salt\" rong");
  }
  return Loi();
}
