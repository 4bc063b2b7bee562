// The service's log file and its one earlier generation.
#include "dich_vu/nhat_ky_file.h"

#include "data/cau_hinh.h"
#include "dich_vu/dich_vu.h"
#include "platform/paths.h"

std::unique_ptr<FileNhatKy> FileNhatKy::mo(platform::MoiTruong& mt, const std::string& duongDan,
                                           int64_t gioiHan) {
  std::unique_ptr<FileNhatKy> f(new FileNhatKy(mt, duongDan, gioiHan));
  if (!f->moFile()) return nullptr;
  return f;
}

bool FileNhatKy::moFile() {
  KetQua<platform::ThongTinFile> tt = mt_.thongTin(duongDan_);
  kichThuoc_ = tt.loi ? 0 : tt.giaTri.kichThuoc;
  if (kichThuoc_ > gioiHan_ && kichThuoc_ >= thuLaiTu_) {
    if (mt_.doiTen(duongDan_, duongDan_ + ".cu")) {
      thuLaiTu_ = kichThuoc_ + gioiHan_ / 16;  // failing: keep appending to it
    } else {
      kichThuoc_ = 0;
      thuLaiTu_ = 0;
    }
  }
  KetQua<platform::FileGhiNoi> f = mt_.moFileGhiNoi(duongDan_, 0640);
  if (f.loi) return false;
  file_ = std::move(f.giaTri);
  return true;
}

bool FileNhatKy::ghi(const std::string& noiDung) {
  // Closed after a turnover whose new file could not be opened: try again.
  if (!file_.dangMo() && !moFile()) return false;
  if (file_.ghi(noiDung)) return false;
  kichThuoc_ += static_cast<int64_t>(noiDung.size());
  if (kichThuoc_ > gioiHan_ && kichThuoc_ >= thuLaiTu_) {
    // Windows renames a file only when no handle of ours keeps it.
    file_.dong();
    (void)moFile();
  }
  return true;
}

std::unique_ptr<FileNhatKy> moNhatKy(platform::MoiTruong& mt) {
  return FileNhatKy::mo(mt, platform::noiDuongDan(thuMucDuLieu(), "nhat_ky.txt"));
}
