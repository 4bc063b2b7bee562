// The service's log file and its one earlier generation.
#include "data/cau_hinh.h"
#include "dich_vu/dich_vu.h"
#include "platform/paths.h"

namespace {
constexpr int64_t kGioiHanNhatKy = 5242880;  // 5 MiB; a file of exactly this size stays
}

std::unique_ptr<platform::FileGhiNoi> moNhatKy() {
  std::string duongDan = platform::noiDuongDan(thuMucDuLieu(), "nhat_ky.txt");
  KetQua<platform::ThongTinFile> tt = platform::thongTin(duongDan);
  if (!tt.loi && tt.giaTri.kichThuoc > kGioiHanNhatKy) {
    (void)platform::doiTen(duongDan, duongDan + ".cu");  // failing: keep appending to it
  }
  KetQua<platform::FileGhiNoi> f = platform::FileGhiNoi::mo(duongDan, 0640);
  if (f.loi) return nullptr;
  return std::make_unique<platform::FileGhiNoi>(std::move(f.giaTri));
}
