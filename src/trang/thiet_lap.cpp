// The settings page "/thietlap": shows the settings, and saves them on POST.
// A field whose value is refused (a port outside 1-65535, an endpoint or web
// address without such a port, a web address this machine cannot listen on,
// a new password under eight characters or of blanks only, one typed
// differently the second time, or one sent without the right current
// password, a network mask outside 8-30 or one that would leave a client
// outside the VPN network) keeps its old value, and the page says which; the
// other fields are saved. Once the password is changed, the initial
// password's note is deleted. A save that fails keeps every field as
// it was, and the page says why. A failed apply after the save is shown as
// the dashboard shows it, and so is a firewall rule that could not follow a
// new port. The notices after a save show only when this program signed
// them for the session (thong_bao.h); the page is never kept by a cache.
#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "cai/tuong_lua.h"
#include "data/dai_dia_chi.h"
#include "data/khoi_tao.h"
#include "data/kiem_tra_dia_chi.h"
#include "data/mat_ma.h"
#include "data/tai_khoan.h"
#include "data/van_ban.h"
#include "may_chu/bao_ve.h"
#include "may_chu/dia_chi_khach.h"
#include "may_chu/http.h"
#include "may_chu/may_chu.h"
#include "may_chu/nguon_yeu_cau.h"
#include "platform/dia_chi_may.h"
#include "platform/files.h"
#include "platform/nhat_ky.h"
#include "platform/paths.h"
#include "platform/so_nguyen.h"
#include "platform/utf8.h"
#include "trang/du_lieu_trang.h"
#include "trang/nhat_ky_viec.h"
#include "trang/phien.h"
#include "trang/thong_bao.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"
#include "wg/ap_dung.h"

namespace web {
namespace {

// A leading decimal integer: spaces and tabs skipped, one optional sign, then
// digits up to the first other character. False without a digit or when the
// number does not fit 64 bits.
bool quetSoNguyen(const std::string& s, int64_t& ra) {
  size_t dau = s.find_first_not_of(" \t");
  if (dau == std::string::npos) return false;
  size_t cuoi = s.find_first_not_of("0123456789", dau + (s[dau] == '+' || s[dau] == '-'));
  if (s[dau] == '+') ++dau;
  using GioiHan = std::numeric_limits<int64_t>;
  std::optional<int64_t> so = platform::docSoNguyen(
      std::string_view(s).substr(dau, cuoi == std::string::npos ? cuoi : cuoi - dau),
      GioiHan::min(), GioiHan::max());
  if (!so) return false;
  ra = *so;
  return true;
}

// A text field as stored: trimmed; false when what is left holds a control
// character, which could break a line of a client's WireGuard text.
bool truongVanBan(const YeuCau& r, const char* ten, std::string& ra) {
  std::string v = catKhoangTrang(r.giaTriForm(ten));
  if (coKyTuDieuKhien(v)) return false;
  ra = std::move(v);
  return true;
}

bool laCong(int64_t so) { return so >= 1 && so <= 65535; }

// The web address as the listener reads it, with a port of 1-65535.
bool laDiaChiWeb(const std::string& diaChi) { return !tachDiaChi(diaChi).loi; }

// The addresses of this machine; none when they cannot be read, so that only
// loopback and every-interface addresses pass.
std::vector<std::string> diaChiMay() {
  KetQua<std::vector<std::string>> ds = platform::diaChiCuaMay();
  return ds.loi ? std::vector<std::string>() : ds.giaTri;
}

// The current password typed beside a new one, checked as a login is: a
// wrong or missing one counts as a failed login of the client's address, and
// an address that must wait is not checked at all. Returns the refusal for
// the page's notice, or nullptr when it is right.
const char* saiMatKhauHienTai(UngDungWeb& ud, const YeuCau& r) {
  std::string diaChi = chuanHoaDiaChi(r.diaChiKhach);
  std::string khoa = khoaDiaChi(r.diaChiKhach);
  GioiHanDangNhap& gioiHan = ud.gioiHan();
  if (gioiHan.xinThu(khoa) != 0) {
    ud.moiTruong().ghiNhatKy({"Tu choi doi mat khau tu", diaChi + ":", "qua nhieu lan sai"});
    return "mat_khau_cho";
  }
  std::string salt, hash;
  ud.so().doc([&](const CauHinh& cfg) {
    salt = cfg.AdminSalt;
    hash = cfg.AdminHash;
  });
  if (kiemTraMatKhau(r.giaTriForm("mat_khau_hien_tai"), salt, hash)) {
    gioiHan.thanhCong(khoa);
    return nullptr;
  }
  ud.moiTruong().ghiNhatKy({"Mat khau hien tai sai tu", diaChi + ",", "lan thu",
                            std::to_string(gioiHan.soLanSai(khoa)), "lien tiep"});
  return "mat_khau_hien_tai";
}

// True when r's session is of an account other than the primary
// administrator.
bool laTaiKhoanKhac(UngDungWeb& ud, const YeuCau& r) {
  std::string ten = ud.taiKhoan(r);
  return !ten.empty() &&
         !ud.so().doc([&](const CauHinh& cfg) { return laTaiKhoanChinh(cfg, ten); });
}

// A settings form read and checked, before anything is stored.
struct ThietLapMoi {
  std::string diemCuoi, diaChiWeb, salt, hash;
  bool coDiemCuoi = false, coDiaChiWeb = false;
  std::optional<int64_t> cong;
  std::optional<int64_t> mask;   // checked against the clients under the lock
  std::vector<std::string> sai;  // the fields refused, for the page's notices
};

ThietLapMoi docThietLap(UngDungWeb& ud, const YeuCau& r) {
  ThietLapMoi m;
  // An empty endpoint is stored empty: client files then name a placeholder.
  m.coDiemCuoi = truongVanBan(r, "diem_cuoi", m.diemCuoi) &&
                 (m.diemCuoi.empty() || laDiemCuoiHopLe(m.diemCuoi));
  if (!m.coDiemCuoi) m.sai.push_back("diem_cuoi");
  // The port is the leading integer of the field; an empty field keeps it.
  std::string congLang = r.giaTriForm("cong_lang");
  int64_t cong = 0;
  if (!congLang.empty()) {
    if (quetSoNguyen(congLang, cong) && laCong(cong)) {
      m.cong = cong;
    } else {
      m.sai.push_back("cong_lang");
    }
  }
  // The VPN network's mask; an empty field keeps it. The server's address
  // itself is not edited here.
  std::string mask = r.giaTriForm("mask_mang");
  int64_t soMask = 0;
  if (!mask.empty()) {
    if (quetSoNguyen(mask, soMask) && soMask >= kMaskRongNhat && soMask <= kMaskHepNhat) {
      m.mask = soMask;
    } else {
      m.sai.push_back("mask_mang");
    }
  }
  // An empty web address is stored empty.
  std::string diaChi = catKhoangTrang(r.giaTriForm("dia_chi_web"));
  if (!diaChi.empty() && (coKyTuDieuKhien(diaChi) || !laDiaChiWeb(diaChi))) {
    m.sai.push_back("dia_chi_web");
  } else if (!laDiaChiCuaMay(tachDiaChi(diaChi).giaTri.host, diaChiMay())) {
    // The next start could not listen there.
    m.sai.push_back("dia_chi_web_may");
  } else {
    m.diaChiWeb = diaChi;
    m.coDiaChiWeb = true;
  }
  // The password is hashed here, before the lock is taken: the hash is slow
  // on purpose, and nothing else needs to wait for it.
  // The primary administrator's password: another administrator changes its
  // own on the account page, and the field is not even read for it.
  std::string matKhau = laTaiKhoanKhac(ud, r) ? "" : r.giaTriForm("mat_khau_moi");
  if (!matKhau.empty() && platform::utf8::soKyTu(matKhau) < kMatKhauToiThieu) {
    m.sai.push_back("mat_khau_moi");
  } else if (!matKhau.empty() && catKhoangTrang(matKhau).empty()) {
    m.sai.push_back("mat_khau_trang");
  } else if (!matKhau.empty() && r.giaTriForm("mat_khau_nhap_lai") != matKhau) {
    // A typo would lock the administrator out: not counted as a wrong
    // current password either.
    m.sai.push_back("mat_khau_nhap_lai");
  } else if (!matKhau.empty()) {
    if (const char* sai = saiMatKhauHienTai(ud, r)) {
      m.sai.push_back(sai);
    } else {
      m.salt = chuoiNgauNhien(16);
      m.hash = bamMatKhau(matKhau, m.salt);
    }
  }
  return m;
}

// Stores the accepted fields, as one change of the registry. doi gets the
// names of those that changed, for the activity log (names only: never a
// value); a mask that would leave a client outside the network is added to
// m.sai and kept as it was. A failed save changes nothing and is returned.
Loi luuThietLap(SoDangKy& so, ThietLapMoi& m, std::vector<std::string>& doi) {
  return so.thayDoi([&](CauHinh& cfg) {
    doi.clear();
    if (m.mask && kiemTraMaskMoi(cfg, *m.mask)) {
      m.mask.reset();
      m.sai.push_back("mask_mang");
    }
    if (m.mask && *m.mask != cfg.MaskMang) doi.push_back("mask_mang");
    if (m.mask) cfg.MaskMang = *m.mask;
    if (m.coDiemCuoi && m.diemCuoi != cfg.DiemCuoi) doi.push_back("diem_cuoi");
    if (m.cong && *m.cong != cfg.CongLang) doi.push_back("cong_lang");
    if (m.coDiaChiWeb && m.diaChiWeb != cfg.DiaChiWeb) doi.push_back("dia_chi_web");
    if (!m.hash.empty()) doi.push_back("mat_khau_moi");
    if (m.coDiemCuoi) cfg.DiemCuoi = m.diemCuoi;
    if (m.cong) cfg.CongLang = *m.cong;
    if (m.coDiaChiWeb) cfg.DiaChiWeb = m.diaChiWeb;
    if (!m.hash.empty()) {
      cfg.AdminSalt = m.salt;
      cfg.AdminHash = m.hash;
    }
    return Loi();
  });
}

// The initial password's note, once that password no longer works.
void xoaGhiChuMatKhau(UngDungWeb& ud, const YeuCau& r) {
  std::string duongDan = platform::noiDuongDan(ud.so().thuMuc(), kTenFileMatKhauBanDau);
  platform::MoiTruong& mt = ud.moiTruong();
  KetQua<platform::ThongTinFile> tt = mt.thongTin(duongDan);
  if (tt.loi) return;  // already gone
  if (Loi loi = mt.xoaFile(duongDan)) {
    ghiViecLoi(ud.nhatKy(r), "Xoa file mat khau ban dau loi:", loi);
  }
}

// The refusals the page has a notice for.
bool laTenSai(const std::string& ten) {
  for (const char* t :
       {"diem_cuoi", "cong_lang", "mask_mang", "dia_chi_web", "dia_chi_web_may", "mat_khau_moi",
        "mat_khau_trang", "mat_khau_nhap_lai", "mat_khau_hien_tai", "mat_khau_cho"}) {
    if (ten == t) return true;
  }
  return false;
}

std::string noiTen(const std::vector<std::string>& ten) {
  std::string ra;
  for (const std::string& t : ten) ra += (ra.empty() ? "" : " ") + t;
  return ra;
}

// A save's outcome travels as one notice signed for the session
// (thong_bao.h), so that a link cannot show "saved" or a refusal: "1", then
// the refused fields' names, each after a blank.
std::string thamSoDaLuu(const YeuCau& r, const std::vector<std::string>& sai) {
  return thamSoThongBao(r, "luu", sai.empty() ? "1" : "1 " + noiTen(sai));
}

// The signed outcome of r into the page: the saved notice and one refusal
// notice per field named.
void ganDaLuu(const YeuCau& r, DuLieuTrang& d) {
  const std::string ketQua = docThongBao(r, "luu");
  if (ketQua != "1" && ketQua.rfind("1 ", 0) != 0) return;
  d.set("Luu", true);
  for (size_t dau = 2; dau < ketQua.size();) {
    size_t cach = std::min(ketQua.find(' ', dau), ketQua.size());
    std::string ten = ketQua.substr(dau, cach - dau);
    if (laTenSai(ten)) d.set("Sai_" + ten, true);
    dau = cach + 1;
  }
}

}  // namespace

void xuLyThietLap(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (r.phuongThuc != "POST") {
    DuLieuTrang d;
    d.set("Cfg", duLieuCfg(ud.so()));
    d.set("MatKhauBanDau", conMatKhauBanDau(ud.so()));
    d.set("TaiKhoanKhac", laTaiKhoanKhac(ud, r));
    // A failed save's notice, as the dashboard shows a failed action's.
    std::string loiLuu = docThongBao(r, "tb");
    if (!loiLuu.empty()) d.set("LoiLuu", loiLuu);
    // The firewall rule that could not follow a new port: "Loi: " and why.
    std::string loiTuongLua = docThongBao(r, "tuong_lua");
    if (!loiTuongLua.empty()) d.set("LoiTuongLua", loiTuongLua);
    ganDaLuu(r, d);
    // An apply that failed after the save, as the dashboard shows one.
    std::string tb = docThongBao(r, "tb_luu");
    if (!tb.empty()) d.set("ThongBao", tb);
    // The apply that installed the tunnel again for a new mask.
    std::string apDung = docThongBao(r, "ap_dung");
    if (!apDung.empty()) d.set("ApDung", apDung);
    ud.hienTrang(w, "thietlap.html", d);
    datKhongCache(w);
    return;
  }
  if (!tuTrangNay(r)) {
    w.chuyenHuong(303, "/");
    return;
  }
  ThietLapMoi moi = docThietLap(ud, r);
  std::vector<std::string> doi;
  Loi loi = ud.theoDoiMatKhau().luu(moi.hash, [&] { return luuThietLap(ud.so(), moi, doi); });
  std::string tuChoi = moi.sai.empty() ? "" : ", tu choi " + noiTen(moi.sai);
  if (loi) {
    // Nothing was stored: the page keeps the old values and says why.
    ghiViecLoi(ud.nhatKy(r), "Luu thiet lap loi:", loi);
    w.chuyenHuong(303, "/thietlap?" + thamSoThongBao(r, "tb", "Loi: " + loi.text()));
    return;
  }
  ghiViec(ud.nhatKy(r),
          "Luu thiet lap:", (doi.empty() ? "khong doi truong nao" : noiTen(doi)) + tuChoi);
  // A new password ends every session of the account but this one: whoever
  // knew the old one is logged out.
  if (!moi.hash.empty()) {
    ud.phien().xoaPhienKhac(r);
    xoaGhiChuMatKhau(ud, r);
  }
  KetQua<std::string> apDungKq = ud.wg().apDung();
  if (apDungKq.loi) ghiViecLoi(ud.nhatKy(r), "Ap dung loi:", apDungKq.loi);
  std::string noiDen = "/thietlap?" + thamSoDaLuu(r, moi.sai);
  // cai-dat opened the old port: the rule follows the new one.
  if (std::find(doi.begin(), doi.end(), "cong_lang") != doi.end()) {
    if (Loi loiTuongLua = ud.tuongLua().doiCongTuongLua()) {
      ghiViecLoi(ud.nhatKy(r), "Loi tuong lua:", loiTuongLua);
      noiDen += "&" + thamSoThongBao(r, "tuong_lua", "Loi: " + loiTuongLua.text());
    }
  }
  if (apDungKq.loi) noiDen += "&" + thamSoThongBao(r, "tb_luu", "Loi: " + apDungKq.loi.text());
  // A new mask reaches the interface only by installing the tunnel again.
  if (!apDungKq.loi && std::find(doi.begin(), doi.end(), "mask_mang") != doi.end()) {
    noiDen += "&" + thamSoThongBao(r, "ap_dung", apDungKq.giaTri);
  }
  w.chuyenHuong(303, noiDen);
}

}  // namespace web
