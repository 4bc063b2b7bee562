// The one fake of the system seam: the real MoiTruong underneath, with what a
// test needs to set or watch overridden on top (MoiTruongBoc):
// - clocks that stand still until the test moves them (each real until set),
//   and sleeps that pass at once, moving the fake monotonic clock on;
// - runs of other programs recorded, answered by a script, and system tools
//   run from a folder of the test's stand-ins;
// - a recording service manager (support/quan_ly_gia.h) when asked for;
// - the program's own path and its installed place;
// - every log line kept in memory, and handed on to a sink that is set.
// Thread-safe like the real one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/moi_truong.h"
#include "support/quan_ly_gia.h"

namespace kiem_thu {

// The real system a fake stands on; a base, so that it is built first.
struct CoMoiTruongThat {
  platform::MoiTruongThat that;
};

class MoiTruongGia : private CoMoiTruongThat, public platform::MoiTruongBoc {
 public:
  MoiTruongGia() : MoiTruongBoc(that) {}

  // --- Clocks --------------------------------------------------------------
  void datUnixNano(int64_t ns);
  void datDonDieu(int64_t ns);
  // Moves every clock that was set on by ns.
  void themThoiGian(int64_t ns);
  // The zone: a fixed offset east of UTC (seconds) for lechGiayTai; until
  // set, the process's own zone (TZ).
  void datLechGiay(int32_t lech);
  // Sleeps really sleep (the real clocks must then move).
  void nguThat(bool co);
  // Every sleep asked for, in order.
  std::vector<std::chrono::milliseconds> cacLanNgu() const;

  // --- Other programs ------------------------------------------------------
  struct LanChay {
    std::string chuongTrinh;
    std::vector<std::string> thamSo;
    platform::CachChay cach;
    std::string dong() const;  // the name and the arguments joined by blanks
  };
  // The answer to a run, or nullopt to run it for real.
  using KichBan = std::function<std::optional<KetQua<std::string>>(const LanChay&)>;
  void datKichBan(KichBan k);
  // System tools (CachChay::congCuHeThong) are run from thuMuc instead of
  // the system folder or the search path; "" for the real place.
  void datThuMucCongCu(const std::string& thuMuc);
  std::vector<LanChay> cacLanChay() const;

  // --- Where things are ----------------------------------------------------
  void datDuongDanChuongTrinh(KetQua<std::string> kq);
  void datDuongDanCaiDat(const std::string& duongDan);

  // --- Log -----------------------------------------------------------------
  // The lines so far, without their "YYYY/MM/DD HH:MM:SS " stamp.
  std::vector<std::string> dongNhatKy() const;
  // Everything written so far, stamps and line feeds included.
  std::string nhatKy() const;
  void xoaNhatKy();

  // --- Files ---------------------------------------------------------------
  // Temporary names are the file's name and ".tmp", the same on every call,
  // so that a test can foresee one (hongLuu takes its place); tenTamThat
  // true gives the real system's names, unique to each call.
  bool tenTamThat = false;

  // --- Service manager -----------------------------------------------------
  // The recording service manager, reached once quanLyGia is set. Its `goi`
  // is the fake's journal: "<program> <arguments>" for each run, "cho <ms>"
  // for each sleep, "ket noi" for each connection, then the manager's own
  // calls, in the order they came. Read or reset it while no other task uses
  // the fake.
  bool quanLyGia = false;
  ManHinhQuanLy quanLy;

  // --- Overrides -------------------------------------------------------------
  KetQua<std::string> duongDanChuongTrinh() override;
  std::string duongDanCaiDat() override;
  KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                      const std::vector<std::string>& thamSo,
                                      platform::CachChay cach = {}) override;
  int64_t unixNanoBayGio() override;
  int32_t lechGiayTai(const platform::GioDiaPhuong& g) override;
  int64_t donDieuNano() override;
  void ngu(std::chrono::milliseconds t) override;
  KetQua<std::unique_ptr<platform::QuanLyDichVu>> ketNoiQuanLyDichVu() override;
  void ghiNhatKy(std::initializer_list<std::string> phan) override;
  void datNoiNhatKy(platform::NoiNhatKy* noi) override;
  std::string tenTamRieng(const std::string& duongDan) override {
    return tenTamThat ? MoiTruongBoc::tenTamRieng(duongDan) : duongDan + ".tmp";
  }

 private:
  mutable std::mutex mu_;
  std::optional<int64_t> unixNano_, donDieu_;
  std::optional<int32_t> lech_;
  bool nguThat_ = false;
  std::vector<std::chrono::milliseconds> ngu_;
  KichBan kichBan_;
  std::string thuMucCongCu_;
  std::vector<LanChay> chay_;
  std::optional<KetQua<std::string>> duongDanChuongTrinh_;
  std::optional<std::string> duongDanCaiDat_;
  std::mutex muNhatKy_;                 // held while a line is written, as the real logger does
  std::string nhatKy_;                  // guarded by mu_
  platform::NoiNhatKy* noi_ = nullptr;  // guarded by muNhatKy_
};

}  // namespace kiem_thu
