#include "data/bo_cai.h"

#include <cstring>

#include "data/cau_hinh.h"
#include "platform/files.h"
#include "platform/paths.h"

std::string thuMucBoCai() {
  std::string duongDan = platform::noiDuongDan(thuMucDuLieu(), "bo-cai");
  (void)platform::taoThuMuc(duongDan);
  return duongDan;
}

std::string maHoaDoanDuongDan(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string ra;
  for (unsigned char c : s) {
    bool giu = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               (c != 0 && std::strchr("-._~$&+:=@", c) != nullptr);
    if (giu) {
      ra.push_back(static_cast<char>(c));
    } else {
      ra += {'%', hex[c >> 4], hex[c & 15]};
    }
  }
  return ra;
}

std::vector<FileBoCai> danhSachBoCai() {
  std::string thuMuc = thuMucBoCai();
  std::vector<FileBoCai> ra;
  for (const platform::MucThuMuc& muc : platform::lietKeThuMuc(thuMuc).giaTri) {
    if (muc.laThuMuc) continue;
    KetQua<platform::ThongTinFile> tt = platform::thongTin(platform::noiDuongDan(thuMuc, muc.ten));
    if (tt.loi || tt.giaTri.laThuMuc) continue;
    ra.push_back({muc.ten, maHoaDoanDuongDan(muc.ten), (tt.giaTri.kichThuoc + 1023) / 1024});
  }
  return ra;
}
