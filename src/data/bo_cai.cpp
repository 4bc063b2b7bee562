#include "data/bo_cai.h"

#include "data/cau_hinh.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/url.h"

std::string thuMucBoCai() {
  std::string duongDan = platform::noiDuongDan(thuMucDuLieu(), "bo-cai");
  (void)platform::taoThuMuc(duongDan);
  return duongDan;
}

std::string maHoaDoanDuongDan(const std::string& s) {
  return platform::maHoaPhanTram(s, "-._~$&+:=@");
}

std::vector<FileBoCai> danhSachBoCai() {
  std::string thuMuc = thuMucBoCai();
  std::vector<FileBoCai> ra;
  for (const platform::MucThuMuc& muc : platform::lietKeThuMuc(thuMuc).giaTri) {
    if (muc.laThuMuc) continue;
    KetQua<platform::ThongTinFile> tt = platform::thongTin(platform::noiDuongDan(thuMuc, muc.ten));
    // A FIFO, a device or a socket would hang or fail a download.
    if (tt.loi || !tt.giaTri.laFileThuong) continue;
    ra.push_back({muc.ten, maHoaDoanDuongDan(muc.ten), (tt.giaTri.kichThuoc + 1023) / 1024});
  }
  return ra;
}
