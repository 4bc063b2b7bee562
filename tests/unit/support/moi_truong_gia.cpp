/*
 * Each override takes mu_, looks for a value the test has set, and otherwise lets go of the lock
 * and forwards to the real system through MoiTruongBoc. Runs, sleeps and connections to the fake
 * service manager are also appended to quanLy.goi, which gives one order across all of them. Log
 * lines use a second mutex, muNhatKy_, taken before mu_; the opposite order could deadlock.
 */
#include "support/moi_truong_gia.h"

#include <thread>

#include "platform/nhat_ky.h"
#include "platform/paths.h"
#include "support/chuong_trinh_phu.h"

namespace kiem_thu {

void MoiTruongGia::datUnixNano(int64_t ns) {
  std::lock_guard<std::mutex> giu(mu_);
  unixNano_ = ns;
}

void MoiTruongGia::datDonDieu(int64_t ns) {
  std::lock_guard<std::mutex> giu(mu_);
  donDieu_ = ns;
}

void MoiTruongGia::themThoiGian(int64_t ns) {
  std::lock_guard<std::mutex> giu(mu_);
  // A clock that was never set stays real, so moving time on has no effect on it.
  if (unixNano_) *unixNano_ += ns;
  if (donDieu_) *donDieu_ += ns;
}

void MoiTruongGia::nguThat(bool co) {
  std::lock_guard<std::mutex> giu(mu_);
  nguThat_ = co;
}

std::vector<std::chrono::milliseconds> MoiTruongGia::cacLanNgu() const {
  std::lock_guard<std::mutex> giu(mu_);
  return ngu_;
}

std::string MoiTruongGia::LanChay::dong() const {
  std::string ra = chuongTrinh;
  for (const std::string& t : thamSo) ra += " " + t;
  return ra;
}

void MoiTruongGia::datKichBan(KichBan k) {
  std::lock_guard<std::mutex> giu(mu_);
  kichBan_ = std::move(k);
}

void MoiTruongGia::datThuMucCongCu(const std::string& thuMuc) {
  std::lock_guard<std::mutex> giu(mu_);
  thuMucCongCu_ = thuMuc;
}

std::vector<MoiTruongGia::LanChay> MoiTruongGia::cacLanChay() const {
  std::lock_guard<std::mutex> giu(mu_);
  return chay_;
}

void MoiTruongGia::datDuongDanChuongTrinh(KetQua<std::string> kq) {
  std::lock_guard<std::mutex> giu(mu_);
  duongDanChuongTrinh_ = std::move(kq);
}

void MoiTruongGia::datDuongDanCaiDat(const std::string& duongDan) {
  std::lock_guard<std::mutex> giu(mu_);
  duongDanCaiDat_ = duongDan;
}

std::vector<std::string> MoiTruongGia::dongNhatKy() const {
  std::string s = nhatKy();
  std::vector<std::string> ra;
  constexpr size_t kDauDong = 20;  // "YYYY/MM/DD HH:MM:SS "
  // Cuts the text at line feeds and drops the first 20 characters of each line: a line of 25
  // leaves 5, and one of 20 or fewer becomes "". A last line without a line feed is still
  // returned, while a final line feed adds no empty line.
  for (size_t i = 0, j; i < s.size(); i = j + 1) {
    j = s.find('\n', i);
    if (j == std::string::npos) j = s.size();
    ra.push_back(j - i > kDauDong ? s.substr(i + kDauDong, j - i - kDauDong) : "");
  }
  return ra;
}

std::string MoiTruongGia::nhatKy() const {
  std::lock_guard<std::mutex> giu(mu_);
  return nhatKy_;
}

void MoiTruongGia::xoaNhatKy() {
  std::lock_guard<std::mutex> giu(mu_);
  nhatKy_.clear();
}

KetQua<std::string> MoiTruongGia::duongDanChuongTrinh() {
  {
    std::lock_guard<std::mutex> giu(mu_);
    if (duongDanChuongTrinh_) return *duongDanChuongTrinh_;
  }
  return MoiTruongBoc::duongDanChuongTrinh();
}

std::string MoiTruongGia::duongDanCaiDat() {
  {
    std::lock_guard<std::mutex> giu(mu_);
    if (duongDanCaiDat_) return *duongDanCaiDat_;
  }
  return MoiTruongBoc::duongDanCaiDat();
}

KetQua<std::string> MoiTruongGia::chayChuongTrinh(const std::string& chuongTrinh,
                                                  const std::vector<std::string>& thamSo,
                                                  platform::CachChay cach) {
  LanChay lan{chuongTrinh, thamSo, cach};
  KichBan kichBan;
  std::string thuMucCongCu;
  {
    std::lock_guard<std::mutex> giu(mu_);
    // The run is recorded before it is answered, so one that the script fails is listed too.
    chay_.push_back(lan);
    quanLy.goi.push_back(lan.dong());
    kichBan = kichBan_;
    thuMucCongCu = thuMucCongCu_;
  }
  // The script is a copy called with no lock held, so it may itself use the fake, for example to
  // move the clocks on.
  if (kichBan) {
    if (std::optional<KetQua<std::string>> tl = kichBan(lan)) return *tl;
  }
  std::string ten = chuongTrinh;
  // Only a bare tool name is redirected: with the folder "/t", "abc" becomes "/t/abc" plus
  // kDuoiExe. A name that already has a separator is left as it is. The flag is cleared because
  // the name is now a full path, to be run like an ordinary program.
  if (cach.congCuHeThong && !thuMucCongCu.empty() &&
      ten.find_first_of("/\\") == std::string::npos) {
    ten = platform::noiDuongDan(thuMucCongCu, ten + kDuoiExe);
    cach.congCuHeThong = false;
  }
  return MoiTruongBoc::chayChuongTrinh(ten, thamSo, cach);
}

void MoiTruongGia::datLechGiay(int32_t lech) {
  std::lock_guard<std::mutex> giu(mu_);
  lech_ = lech;
}

int32_t MoiTruongGia::lechGiayTai(const platform::GioDiaPhuong& g) {
  {
    std::lock_guard<std::mutex> giu(mu_);
    if (lech_) return *lech_;
  }
  return MoiTruongBoc::lechGiayTai(g);
}

int64_t MoiTruongGia::unixNanoBayGio() {
  {
    std::lock_guard<std::mutex> giu(mu_);
    if (unixNano_) return *unixNano_;
  }
  return MoiTruongBoc::unixNanoBayGio();
}

int64_t MoiTruongGia::donDieuNano() {
  {
    std::lock_guard<std::mutex> giu(mu_);
    if (donDieu_) return *donDieu_;
  }
  return MoiTruongBoc::donDieuNano();
}

void MoiTruongGia::ngu(std::chrono::milliseconds t) {
  bool thatSu;
  {
    std::lock_guard<std::mutex> giu(mu_);
    ngu_.push_back(t);
    quanLy.goi.push_back("cho " + std::to_string(t.count()));
    // Only the monotonic clock moves on, and only if set: a sleep of 250 ms adds 250,000,000 ns.
    // The wall clock stays until the test moves it.
    if (donDieu_) *donDieu_ += std::chrono::duration_cast<std::chrono::nanoseconds>(t).count();
    thatSu = nguThat_;
  }
  if (thatSu) MoiTruongBoc::ngu(t);
}

KetQua<std::unique_ptr<platform::QuanLyDichVu>> MoiTruongGia::ketNoiQuanLyDichVu() {
  if (!quanLyGia) return MoiTruongBoc::ketNoiQuanLyDichVu();
  {
    std::lock_guard<std::mutex> giu(mu_);
    quanLy.goi.push_back("ket noi");
  }
  // The attempt is already in the journal here, so a refused connection shows as well.
  if (quanLy.loiKetNoi) return {nullptr, quanLy.loiKetNoi};
  // The manager keeps a reference to quanLy and writes to it even when destroyed, so it must not
  // outlive this fake.
  return {std::make_unique<QuanLyGia>(quanLy), Loi()};
}

void MoiTruongGia::ghiNhatKy(std::initializer_list<std::string> phan) {
  std::string dong = platform::dongNhatKy(bayGio(), phan);
  // Held across both the append and the sink call, so that lines from several threads reach memory
  // and sink in the same order. mu_ is released before the sink runs, which lets a sink read the
  // log, but a sink that logs through this fake would deadlock.
  std::lock_guard<std::mutex> giuDong(muNhatKy_);
  {
    std::lock_guard<std::mutex> giu(mu_);
    nhatKy_ += dong;
  }
  if (noi_ != nullptr) (void)noi_->ghi(dong);
}

void MoiTruongGia::datNoiNhatKy(platform::NoiNhatKy* noi) {
  // Waits for a line being written, so once this returns the former sink receives nothing more.
  std::lock_guard<std::mutex> giuDong(muNhatKy_);
  noi_ = noi;
}

}  // namespace kiem_thu
