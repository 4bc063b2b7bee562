#include "data/so_dang_ky.h"

#include <utility>

#include "data/khoi_tao.h"
#include "data/kiem_tra_cau_hinh.h"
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
  ch_ = std::move(moi);
  return Loi();
}

CauHinh SoDangKy::banSao() const {
  std::lock_guard<std::mutex> giu(mu_);
  return ch_;
}

Loi SoDangKy::thayDoi(const std::function<Loi(CauHinh&)>& sua) {
  std::lock_guard<std::mutex> giu(mu_);
  CauHinh ban = ch_;
  if (Loi loi = sua(ban)) return loi;
  if (Loi loi = luuCauHinhKhongKhoa(ban)) return loi;
  ch_ = std::move(ban);
  return Loi();
}

Loi SoDangKy::luuCauHinhKhongKhoa(const CauHinh& ch) const {
  KetQua<std::string> bytes = maHoaCauHinh(ch);
  if (bytes.loi) return bytes.loi;
  std::string tam = epFile_ + ".tmp";
  // Flushed before the rename, so the file on disk is always one whole version.
  if (Loi loi = mt_.ghiFile(tam, bytes.giaTri, 0600, true)) return loi;
  return mt_.doiTen(tam, epFile_);
}
