#include "data/so_dang_ky.h"

#include <utility>

#include "data/khoi_tao.h"
#include "data/kiem_tra_cau_hinh.h"
#include "data/mat_ma.h"
#include "data/may_khach.h"
#include "platform/paths.h"

SoDangKy::SoDangKy(platform::MoiTruong& mt, std::string thuMuc)
    : mt_(mt), thuMuc_(std::move(thuMuc)), epFile_(platform::noiDuongDan(thuMuc_, "rededo.json")) {}

Loi SoDangKy::napCauHinh() {
  KetQua<platform::NoiDungFile> docFile = mt_.docFile(epFile_);
  // A file that exists but cannot be read is reported, never replaced.
  if (docFile.loi) return docFile.loi.boc("doc cau hinh loi");
  if (!docFile.giaTri.tonTai) return khoiTaoLanDau(*this);
  CauHinh moi;
  if (Loi loi = giaiMaCauHinh(docFile.giaTri.bytes, moi)) return loi.boc("doc cau hinh loi");
  if (Loi loi = kiemTraCauHinh(moi)) return loi.boc("doc cau hinh loi");
  std::lock_guard<std::mutex> giu(mu_);
  daDoi();
  giaoMangCuKhongKhoa();
  ch_ = std::move(moi);
  dauVet_ = sha256(docFile.giaTri.bytes);
  return Loi();
}

CauHinh SoDangKy::banSao() const {
  std::lock_guard<std::mutex> giu(mu_);
  return ch_;
}

Loi SoDangKy::thayDoi(const std::function<Loi(CauHinh&)>& sua) {
  std::lock_guard<std::mutex> giu(mu_);
  CauHinh ban = ch_;
  nhanTaiKhoanKhongKhoa(ban);
  if (Loi loi = sua(ban)) return loi;
  if (Loi loi = luuCauHinhKhongKhoa(ban)) return loi;
  daDoi();
  giaoMangCuKhongKhoa();
  ch_ = std::move(ban);
  return Loi();
}

std::shared_ptr<const DanhSachChung> SoDangKy::danhSachChung() const {
  std::shared_ptr<const void> giuMang;
  const MayKhach* dau;
  size_t n;
  uint64_t theHe;
  {
    std::lock_guard<std::mutex> giu(mu_);
    if (dsChung_) return dsChung_;
    if (!oGiu_) oGiu_ = std::make_shared<std::vector<MayKhach>>();
    giuMang = oGiu_;
    dau = ch_.Peers.data();
    n = ch_.Peers.size();
    theHe = theHe_;
  }
  // Sorted and folded without the lock: the array is never changed, and a
  // change that replaces it meanwhile hands it to giuMang. Kept only when no
  // change came meanwhile.
  auto ds = std::make_shared<const DanhSachChung>(dau, n, std::move(giuMang));
  std::lock_guard<std::mutex> giu(mu_);
  if (theHe == theHe_ && !dsChung_) dsChung_ = ds;
  return ds;
}

Loi SoDangKy::luuCauHinhKhongKhoa(const CauHinh& ch) {
  KetQua<std::string> bytes = maHoaCauHinh(ch);
  if (bytes.loi) return bytes.loi;
  std::string tam = epFile_ + ".tmp";
  // Flushed before the rename, so the file on disk is always one whole version.
  if (Loi loi = mt_.ghiFile(tam, bytes.giaTri, 0600, true)) return loi;
  if (Loi loi = mt_.doiTen(tam, epFile_)) return loi;
  dauVet_ = sha256(bytes.giaTri);
  return Loi();
}

bool SoDangKy::dongBoTaiKhoan() {
  std::lock_guard<std::mutex> giu(mu_);
  return nhanTaiKhoanKhongKhoa(ch_);
}

bool SoDangKy::nhanTaiKhoanKhongKhoa(CauHinh& ch) {
  KetQua<platform::NoiDungFile> docFile = mt_.docFile(epFile_);
  if (docFile.loi || !docFile.giaTri.tonTai) return false;
  std::string dauVet = sha256(docFile.giaTri.bytes);
  if (dauVet == dauVet_) return false;  // our own version
  dauVet_ = std::move(dauVet);
  CauHinh tep;
  if (giaiMaCauHinh(docFile.giaTri.bytes, tep) || kiemTraCauHinh(tep)) return false;
  if (tep.AdminUser == ch.AdminUser && tep.AdminSalt == ch.AdminSalt &&
      tep.AdminHash == ch.AdminHash && tep.AdminTotp == ch.AdminTotp &&
      tep.AdminMaDuPhong == ch.AdminMaDuPhong) {
    return false;
  }
  ch.AdminUser = std::move(tep.AdminUser);
  ch.AdminSalt = std::move(tep.AdminSalt);
  ch.AdminHash = std::move(tep.AdminHash);
  ch.AdminTotp = std::move(tep.AdminTotp);
  ch.AdminMaDuPhong = std::move(tep.AdminMaDuPhong);
  return true;
}
