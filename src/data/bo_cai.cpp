/*
 * Lists the regular files of the installer folder, making the folder first if needed, and pairs
 * each name with its URL form and size.
 */
#include "data/bo_cai.h"

#include "data/cau_hinh.h"
#include "platform/paths.h"
#include "platform/url.h"

std::string thuMucBoCai(platform::MoiTruong& mt) {
  std::string duongDan = platform::noiDuongDan(thuMucDuLieu(), "bo-cai");
  (void)mt.taoThuMuc(duongDan);
  return duongDan;
}

std::string maHoaDoanDuongDan(const std::string& s) {
  return platform::maHoaPhanTram(s, "-._~$&+:=@");
}

std::vector<FileBoCai> danhSachBoCai(platform::MoiTruong& mt) {
  std::string thuMuc = thuMucBoCai(mt);
  std::vector<FileBoCai> ra;
  for (const platform::MucThuMuc& muc : mt.lietKeThuMuc(thuMuc).giaTri) {
    if (muc.laThuMuc) continue;
    KetQua<platform::ThongTinFile> tt = mt.thongTin(platform::noiDuongDan(thuMuc, muc.ten));
    // A FIFO, a device or a socket would hang or fail a download.
    if (tt.loi || !tt.giaTri.laFileThuong) continue;
    // Adding 1023 before the division rounds up: 1024 bytes give 1, 1025 give 2, an empty file 0.
    ra.push_back({muc.ten, maHoaDoanDuongDan(muc.ten), (tt.giaTri.kichThuoc + 1023) / 1024});
  }
  return ra;
}
