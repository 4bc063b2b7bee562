// The client side of the service manager: connect, open, create, read and
// change a service's settings, recovery actions, start, control, query,
// delete. On Windows this is the Service Control Manager; elsewhere a small
// stand-in that keeps service records as files (a development aid).
//
// Errors keep the system's error code in Loi::ma() (Windows numbering on
// both sides), so callers can test for 1056 and friends after wrapping.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/loi.h"

namespace platform {

// Values of the Windows service interface, used on both sides.
namespace dv {
constexpr uint32_t kLoaiTienTrinhRieng = 0x10;  // SERVICE_WIN32_OWN_PROCESS
constexpr uint32_t kKhoiDongTuDong = 2;         // SERVICE_AUTO_START
constexpr uint32_t kBoQuaLoi = 0;               // SERVICE_ERROR_IGNORE

constexpr uint32_t kDaDung = 1;      // SERVICE_STOPPED
constexpr uint32_t kDangBatDau = 2;  // SERVICE_START_PENDING
constexpr uint32_t kDangDung = 3;    // SERVICE_STOP_PENDING
constexpr uint32_t kDangChay = 4;    // SERVICE_RUNNING

constexpr uint32_t kLenhDung = 1;     // SERVICE_CONTROL_STOP
constexpr uint32_t kLenhHoiTinh = 4;  // SERVICE_CONTROL_INTERROGATE
constexpr uint32_t kLenhTatMay = 5;   // SERVICE_CONTROL_SHUTDOWN
constexpr uint32_t kNhanDung = 1;     // SERVICE_ACCEPT_STOP
constexpr uint32_t kNhanTatMay = 4;   // SERVICE_ACCEPT_SHUTDOWN

constexpr uint32_t kHanhDongKhoiDongLai = 1;  // SC_ACTION_RESTART

constexpr long kLoiDangChay = 1056;        // ERROR_SERVICE_ALREADY_RUNNING
constexpr long kLoiKhongTonTai = 1060;     // ERROR_SERVICE_DOES_NOT_EXIST
constexpr long kLoiChuaChay = 1062;        // ERROR_SERVICE_NOT_ACTIVE
constexpr long kLoiDaTonTai = 1073;        // ERROR_SERVICE_EXISTS
constexpr long kLoiLenhKhongHopLe = 1052;  // ERROR_INVALID_SERVICE_CONTROL
}  // namespace dv

// A service's settings as the manager holds them (QUERY_SERVICE_CONFIG plus
// the description).
struct CauHinhDichVu {
  uint32_t loai = dv::kLoaiTienTrinhRieng;
  uint32_t kieuKhoiDong = dv::kKhoiDongTuDong;
  uint32_t kiemSoatLoi = dv::kBoQuaLoi;
  std::string dongLenh;  // the command line as stored, quotes included
  std::string nhomThuTu;
  std::vector<std::string> phuThuoc;
  std::string taiKhoan;  // empty: the local system account
  std::string tenHienThi;
  std::string moTa;
};

// What to create: name plus the settings (moTa is not part of creation).
struct ThongSoTao {
  std::string ten;
  CauHinhDichVu cauHinh;
};

struct HanhDongKhiLoi {
  uint32_t loai = dv::kHanhDongKhoiDongLai;
  uint32_t choMs = 0;
};

// The recovery actions (SERVICE_FAILURE_ACTIONS); no reboot message and no
// command are ever set.
struct KhoiPhuc {
  uint32_t datLaiSauGiay = 0;
  std::vector<HanhDongKhiLoi> hanhDong;
};

struct TrangThaiDichVu {
  uint32_t trangThai = 0;
  uint32_t dieuKhienNhan = 0;
  uint32_t maThoat = 0;
  uint32_t maThoatRieng = 0;
  uint32_t diemKiem = 0;
  uint32_t goiYChoMs = 0;
};

// One opened service; closed by its destructor.
class DichVuMo {
 public:
  virtual ~DichVuMo() = default;
  virtual KetQua<CauHinhDichVu> docCauHinh() = 0;
  // Writes every setting of c back (display name, description, start type,
  // command line, type, error control, group, dependencies, account).
  virtual Loi doiCauHinh(const CauHinhDichVu& c) = 0;
  virtual Loi datMoTa(const std::string& moTa) = 0;
  virtual Loi datKhoiPhuc(const KhoiPhuc& k) = 0;
  // Apply the recovery actions also when the service stops with a non-zero
  // exit code (SERVICE_CONFIG_FAILURE_ACTIONS_FLAG).
  virtual Loi datKhoiPhucKhiLoiThuong(bool bat) = 0;
  virtual Loi batDau() = 0;  // no arguments
  // Sends a control code; gives the status that came with the answer.
  virtual KetQua<TrangThaiDichVu> dieuKhien(uint32_t lenh) = 0;
  virtual KetQua<TrangThaiDichVu> trangThai() = 0;
  virtual Loi xoa() = 0;  // marks for deletion
};

// A connection to the manager with full access; closed by its destructor,
// which the caller runs after closing the services it opened.
class QuanLyDichVu {
 public:
  virtual ~QuanLyDichVu() = default;
  virtual KetQua<std::unique_ptr<DichVuMo>> mo(const std::string& ten) = 0;
  virtual KetQua<std::unique_ptr<DichVuMo>> tao(const ThongSoTao& t) = 0;
};

// Connects to the local machine's manager with full access.
KetQua<std::unique_ptr<QuanLyDichVu>> ketNoiQuanLyDichVu();

}  // namespace platform
