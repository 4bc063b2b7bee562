// The real system: one portable class over the free functions of each
// platform's files (files-*.cpp, process-*.cpp, clock-*.cpp, ...), where the
// OS errors become our texts.
#include "platform/moi_truong.h"

#include <cstdio>
#include <thread>

#include "platform/console.h"
#include "platform/paths.h"

namespace platform {

// Joins the pieces in memory and hands them on as one text: "ab" then "c" reach ghiFile as "abc".
// The whole text is held at once, so memory grows with the file.
Loi MoiTruong::ghiFileTheoPhan(const std::string& duongDan, int quyen, bool dongBo,
                               const std::function<Loi(const GhiPhan&)>& viet) {
  std::string bytes;
  Loi loi = viet([&](std::string_view phan) {
    bytes.append(phan);
    // Gathering reports no error of its own, so an error in loi comes from viet itself.
    return Loi();
  });
  // When viet fails, ghiFile is not called and an existing file keeps its contents. The Windows
  // ghiFileTheoPhan differs: it empties the file before viet runs.
  return loi ? loi : ghiFile(duongDan, bytes, quyen, dongBo);
}

Loi MoiTruongThat::taoThuMuc(const std::string& duongDan, QuyenThuMuc quyen) {
  // The platform:: prefix is needed here and in the forwards below: the bare name would find this
  // member first and call itself without end.
  return platform::taoThuMuc(duongDan, quyen);
}
KetQua<NoiDungFile> MoiTruongThat::docFile(const std::string& duongDan) {
  return platform::docFile(duongDan);
}
Loi MoiTruongThat::ghiFile(const std::string& duongDan, const std::string& bytes, int quyen,
                           bool dongBo) {
  return platform::ghiFile(duongDan, bytes, quyen, dongBo);
}
Loi MoiTruongThat::ghiFileTheoPhan(const std::string& duongDan, int quyen, bool dongBo,
                                   const std::function<Loi(const GhiPhan&)>& viet) {
  // viet goes through unchanged, so its pieces are not gathered in memory here.
  return platform::ghiFileTheoPhan(duongDan, quyen, dongBo, viet);
}
Loi MoiTruongThat::doiTen(const std::string& tu, const std::string& den) {
  return platform::doiTen(tu, den);
}
Loi MoiTruongThat::xoaFile(const std::string& duongDan) { return platform::xoaFile(duongDan); }
KetQua<ThongTinFile> MoiTruongThat::thongTin(const std::string& duongDan) {
  return platform::thongTin(duongDan);
}
KetQua<DanhTinhFile> MoiTruongThat::danhTinhFile(const std::string& duongDan) {
  return platform::danhTinhFile(duongDan);
}
KetQua<std::vector<MucThuMuc>> MoiTruongThat::lietKeThuMuc(const std::string& duongDan) {
  return platform::lietKeThuMuc(duongDan);
}
KetQua<intptr_t> MoiTruongThat::moFileDoc(const std::string& duongDan) {
  return platform::moFileDoc(duongDan);
}
KetQua<FileGhiNoi> MoiTruongThat::moFileGhiNoi(const std::string& duongDan, int quyen) {
  return FileGhiNoi::mo(duongDan, quyen);
}
std::string MoiTruongThat::tenTamRieng(const std::string& duongDan) {
  uint64_t so;
  {
    std::lock_guard<std::mutex> giu(muTam_);
    // Only the count needs the lock; the name is built from the local copy. Counting starts at 1,
    // so the first name for "a.json" in process 4321 is "a.json.4321.1.tmp".
    so = ++demTam_;
  }
  return platform::tenTamRieng(duongDan, so);
}

KetQua<std::string> MoiTruongThat::duongDanChuongTrinh() { return platform::duongDanChuongTrinh(); }
std::string MoiTruongThat::duongDanCaiDat() { return platform::duongDanCaiDat(); }

KetQua<std::string> MoiTruongThat::chayChuongTrinh(const std::string& chuongTrinh,
                                                   const std::vector<std::string>& thamSo,
                                                   CachChay cach) {
  return platform::chayChuongTrinh(chuongTrinh, thamSo, cach);
}

int64_t MoiTruongThat::unixNanoBayGio() { return platform::unixNanoBayGio(); }
GioDiaPhuong MoiTruongThat::bayGio() { return platform::bayGio(); }
int32_t MoiTruongThat::lechGiayTai(const GioDiaPhuong& g) { return platform::lechGiayTai(g); }
int64_t MoiTruongThat::donDieuNano() {
  // The steady clock's starting point is unspecified, so a value must not be compared with
  // unixNanoBayGio or kept across restarts.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
void MoiTruongThat::ngu(std::chrono::milliseconds t) { std::this_thread::sleep_for(t); }

void MoiTruongThat::inRa(const std::string& vanBan) { platform::inRa(vanBan); }
void MoiTruongThat::inLoi(const std::string& vanBan) { platform::inLoi(vanBan); }

KetQua<std::unique_ptr<QuanLyDichVu>> MoiTruongThat::ketNoiQuanLyDichVu() {
  return platform::ketNoiQuanLyDichVu();
}

void MoiTruongThat::ghiNhatKy(std::initializer_list<std::string> phan) {
  // The line is stamped before the lock is taken, so lines from two tasks can land slightly out of
  // time order.
  std::string dong = dongNhatKy(bayGio(), phan);
  std::lock_guard<std::mutex> giu(muNhatKy_);
  // The sink is called with muNhatKy_ held, so its ghi must not call ghiNhatKy or datNoiNhatKy:
  // the mutex is not recursive. With no sink, or when ghi gives false, the line goes to inLoi
  // instead.
  if (noiNhatKy_ != nullptr && noiNhatKy_->ghi(dong)) return;
  platform::inLoi(dong);
  std::fflush(stderr);
}

void MoiTruongThat::datNoiNhatKy(NoiNhatKy* noi) {
  // Waits for a line being written, so once this returns ghiNhatKy no longer uses the previous
  // sink and its owner may destroy it.
  std::lock_guard<std::mutex> giu(muNhatKy_);
  noiNhatKy_ = noi;
}

}  // namespace platform
