// The system as the core sees it: files, other programs, the clocks, the
// console, the service manager's client side and the log, behind one object.
// main builds the real one once and hands it by reference to every owner it
// builds; tests hand in a fake built on MoiTruongBoc, so the system is faked
// one way. Every operation may be called from any task at once.
//
// The contracts of each operation are those of the free functions it is named
// after (platform/files.h, process.h, clock.h, console.h, service_manager.h,
// nhat_ky.h, paths.h); OS errors become our error texts there, once per
// platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/loi.h"
#include "platform/nhat_ky.h"
#include "platform/process.h"
#include "platform/service_manager.h"

namespace platform {

class MoiTruong {
 public:
  virtual ~MoiTruong() = default;

  // --- Files ---------------------------------------------------------------
  virtual Loi taoThuMuc(const std::string& duongDan, QuyenThuMuc quyen = QuyenThuMuc::ThuongLe) = 0;
  virtual KetQua<NoiDungFile> docFile(const std::string& duongDan) = 0;
  virtual Loi ghiFile(const std::string& duongDan, const std::string& bytes, int quyen,
                      bool dongBo) = 0;
  // By default the pieces are gathered and go through ghiFile, so that a
  // fake that fakes ghiFile fakes this too; the real system writes each
  // piece as it comes.
  virtual Loi ghiFileTheoPhan(const std::string& duongDan, int quyen, bool dongBo,
                              const std::function<Loi(const GhiPhan&)>& viet);
  virtual Loi doiTen(const std::string& tu, const std::string& den) = 0;
  virtual Loi xoaFile(const std::string& duongDan) = 0;
  virtual KetQua<ThongTinFile> thongTin(const std::string& duongDan) = 0;
  virtual KetQua<DanhTinhFile> danhTinhFile(const std::string& duongDan) = 0;
  virtual KetQua<std::vector<MucThuMuc>> lietKeThuMuc(const std::string& duongDan) = 0;
  // The descriptor (a HANDLE on Windows) belongs to the caller.
  virtual KetQua<intptr_t> moFileDoc(const std::string& duongDan) = 0;
  virtual KetQua<FileGhiNoi> moFileGhiNoi(const std::string& duongDan, int quyen) = 0;
  // A name beside duongDan that no other call uses at the same time, in this
  // process or another (see platform::tenTamRieng).
  virtual std::string tenTamRieng(const std::string& duongDan) = 0;

  // --- Where things are ----------------------------------------------------
  virtual KetQua<std::string> duongDanChuongTrinh() = 0;
  virtual std::string duongDanCaiDat() = 0;

  // --- Other programs ------------------------------------------------------
  virtual KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                              const std::vector<std::string>& thamSo,
                                              CachChay cach = {}) = 0;

  // --- Clocks --------------------------------------------------------------
  // Unix nanoseconds now (the wall clock: it may jump).
  virtual int64_t unixNanoBayGio() = 0;
  // Now as local date and time with the zone's offset.
  virtual GioDiaPhuong bayGio() = 0;
  // The zone's offset in force at the local date and time g.
  virtual int32_t lechGiayTai(const GioDiaPhuong& g) = 0;
  // A monotonic clock in nanoseconds, for deadlines and waits; only
  // differences mean anything.
  virtual int64_t donDieuNano() = 0;
  // Sleeps this task for at least t.
  virtual void ngu(std::chrono::milliseconds t) = 0;

  // --- Console -------------------------------------------------------------
  virtual void inRa(const std::string& vanBan) = 0;
  virtual void inLoi(const std::string& vanBan) = 0;

  // --- Service manager (client side) ---------------------------------------
  virtual KetQua<std::unique_ptr<QuanLyDichVu>> ketNoiQuanLyDichVu() = 0;

  // --- Log -----------------------------------------------------------------
  // One line "YYYY/MM/DD HH:MM:SS <parts separated by blanks>" (see
  // platform/nhat_ky.h), written whole under the log's lock.
  virtual void ghiNhatKy(std::initializer_list<std::string> phan) = 0;
  // Sends later lines to noi (not owned; nullptr: standard error). The caller
  // keeps it alive until it switches away again.
  virtual void datNoiNhatKy(NoiNhatKy* noi) = 0;
};

// The system of this machine. Owns what the process shares across tasks: the
// log's sink and lock and the counter of temporary names. main builds one.
class MoiTruongThat : public MoiTruong {
 public:
  MoiTruongThat() = default;
  MoiTruongThat(const MoiTruongThat&) = delete;
  MoiTruongThat& operator=(const MoiTruongThat&) = delete;

  Loi taoThuMuc(const std::string& duongDan, QuyenThuMuc quyen = QuyenThuMuc::ThuongLe) override;
  KetQua<NoiDungFile> docFile(const std::string& duongDan) override;
  Loi ghiFile(const std::string& duongDan, const std::string& bytes, int quyen,
              bool dongBo) override;
  Loi ghiFileTheoPhan(const std::string& duongDan, int quyen, bool dongBo,
                      const std::function<Loi(const GhiPhan&)>& viet) override;
  Loi doiTen(const std::string& tu, const std::string& den) override;
  Loi xoaFile(const std::string& duongDan) override;
  KetQua<ThongTinFile> thongTin(const std::string& duongDan) override;
  KetQua<DanhTinhFile> danhTinhFile(const std::string& duongDan) override;
  KetQua<std::vector<MucThuMuc>> lietKeThuMuc(const std::string& duongDan) override;
  KetQua<intptr_t> moFileDoc(const std::string& duongDan) override;
  KetQua<FileGhiNoi> moFileGhiNoi(const std::string& duongDan, int quyen) override;
  std::string tenTamRieng(const std::string& duongDan) override;

  KetQua<std::string> duongDanChuongTrinh() override;
  std::string duongDanCaiDat() override;

  KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                      const std::vector<std::string>& thamSo,
                                      CachChay cach = {}) override;

  int64_t unixNanoBayGio() override;
  GioDiaPhuong bayGio() override;
  int32_t lechGiayTai(const GioDiaPhuong& g) override;
  int64_t donDieuNano() override;
  void ngu(std::chrono::milliseconds t) override;

  void inRa(const std::string& vanBan) override;
  void inLoi(const std::string& vanBan) override;

  KetQua<std::unique_ptr<QuanLyDichVu>> ketNoiQuanLyDichVu() override;

  void ghiNhatKy(std::initializer_list<std::string> phan) override;
  void datNoiNhatKy(NoiNhatKy* noi) override;

 private:
  std::mutex muNhatKy_;
  NoiNhatKy* noiNhatKy_ = nullptr;  // guarded by muNhatKy_
  std::mutex muTam_;
  uint64_t demTam_ = 0;  // guarded by muTam_
};

// Forwards every operation to another MoiTruong (not owned, outlives this
// one), so that a test overrides only what it fakes.
class MoiTruongBoc : public MoiTruong {
 public:
  explicit MoiTruongBoc(MoiTruong& goc) : goc_(goc) {}
  MoiTruong& goc() { return goc_; }

  Loi taoThuMuc(const std::string& duongDan, QuyenThuMuc quyen = QuyenThuMuc::ThuongLe) override {
    return goc_.taoThuMuc(duongDan, quyen);
  }
  KetQua<NoiDungFile> docFile(const std::string& duongDan) override {
    return goc_.docFile(duongDan);
  }
  Loi ghiFile(const std::string& duongDan, const std::string& bytes, int quyen,
              bool dongBo) override {
    return goc_.ghiFile(duongDan, bytes, quyen, dongBo);
  }
  Loi doiTen(const std::string& tu, const std::string& den) override {
    return goc_.doiTen(tu, den);
  }
  Loi xoaFile(const std::string& duongDan) override { return goc_.xoaFile(duongDan); }
  KetQua<ThongTinFile> thongTin(const std::string& duongDan) override {
    return goc_.thongTin(duongDan);
  }
  KetQua<DanhTinhFile> danhTinhFile(const std::string& duongDan) override {
    return goc_.danhTinhFile(duongDan);
  }
  KetQua<std::vector<MucThuMuc>> lietKeThuMuc(const std::string& duongDan) override {
    return goc_.lietKeThuMuc(duongDan);
  }
  KetQua<intptr_t> moFileDoc(const std::string& duongDan) override {
    return goc_.moFileDoc(duongDan);
  }
  KetQua<FileGhiNoi> moFileGhiNoi(const std::string& duongDan, int quyen) override {
    return goc_.moFileGhiNoi(duongDan, quyen);
  }
  std::string tenTamRieng(const std::string& duongDan) override {
    return goc_.tenTamRieng(duongDan);
  }

  KetQua<std::string> duongDanChuongTrinh() override { return goc_.duongDanChuongTrinh(); }
  std::string duongDanCaiDat() override { return goc_.duongDanCaiDat(); }

  KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                      const std::vector<std::string>& thamSo,
                                      CachChay cach = {}) override {
    return goc_.chayChuongTrinh(chuongTrinh, thamSo, cach);
  }

  int64_t unixNanoBayGio() override { return goc_.unixNanoBayGio(); }
  GioDiaPhuong bayGio() override { return goc_.bayGio(); }
  int32_t lechGiayTai(const GioDiaPhuong& g) override { return goc_.lechGiayTai(g); }
  int64_t donDieuNano() override { return goc_.donDieuNano(); }
  void ngu(std::chrono::milliseconds t) override { goc_.ngu(t); }

  void inRa(const std::string& vanBan) override { goc_.inRa(vanBan); }
  void inLoi(const std::string& vanBan) override { goc_.inLoi(vanBan); }

  KetQua<std::unique_ptr<QuanLyDichVu>> ketNoiQuanLyDichVu() override {
    return goc_.ketNoiQuanLyDichVu();
  }

  void ghiNhatKy(std::initializer_list<std::string> phan) override { goc_.ghiNhatKy(phan); }
  void datNoiNhatKy(NoiNhatKy* noi) override { goc_.datNoiNhatKy(noi); }

 private:
  MoiTruong& goc_;
};

}  // namespace platform
