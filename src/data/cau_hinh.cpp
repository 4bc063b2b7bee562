#include "data/cau_hinh.h"

#include "data/khoi_tao.h"
#include "data/kiem_tra_cau_hinh.h"
#include "platform/files.h"
#include "platform/paths.h"

CauHinh cfg;
std::string epFile;

std::string thuMucDuLieu() {
  std::string duongDan = platform::noiDuongDan(platform::thuMucProgramData(), "RED-EDO");
  // It holds every private key: protected where the platform allows it.
  (void)platform::taoThuMuc(duongDan, platform::QuyenThuMuc::BaoVe);
  return duongDan;
}

Loi napCauHinh() {
  epFile = platform::noiDuongDan(thuMucDuLieu(), "rededo.json");
  KetQua<platform::NoiDungFile> doc = platform::docFile(epFile);
  // A file that exists but cannot be read is reported, never replaced.
  if (doc.loi) return doc.loi.boc("doc cau hinh loi");
  if (!doc.giaTri.tonTai) return khoiTaoLanDau();
  CauHinh moi;
  if (Loi loi = giaiMaCauHinh(doc.giaTri.bytes, moi)) return loi.boc("doc cau hinh loi");
  if (Loi loi = kiemTraCauHinh(moi)) return loi.boc("doc cau hinh loi");
  cfg = moi;
  return Loi();
}

Loi luuCauHinhKhongKhoa() {
  KetQua<std::string> bytes = maHoaCauHinh(cfg);
  if (bytes.loi) return bytes.loi;
  std::string tam = epFile + ".tmp";
  // Flushed before the rename, so the file on disk is always one whole version.
  if (Loi loi = platform::ghiFile(tam, bytes.giaTri, 0600, true)) return loi;
  return platform::doiTen(tam, epFile);
}
