// Bringing WireGuard in line with the configuration record.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "data/so_dang_ky.h"
#include "platform/chot_file.h"
#include "platform/loi.h"
#include "platform/moi_truong.h"
#include "wg/cho_ap_dung.h"
#include "wg/lan_luot.h"
#include "wg/trang_thai.h"

struct DuongDanWG {
  std::string wireguardExe;
  std::string wgExe;
  bool coCai = false;  // wg.exe is present
};

// The fixed paths of the WireGuard tools, as mt's files show them.
DuongDanWG duongDanWG(platform::MoiTruong& mt);

struct FileMayChu {
  std::string fileDayDu;   // <tunnel>.conf, with the Address line
  std::string fileRutGon;  // <tunnel>.sync.conf
  std::string diaChi;      // the full file's address, "10.0.0.1/24"
};

// The lock every apply holds from writing the server files until WireGuard
// has answered, shared by every process on the data folder thuMuc (the
// service, a hand-run --apdung): the file kFileChotApDung there. Waits while
// another process applies.
constexpr const char* kFileChotApDung = "ap-dung.chot";
KetQua<platform::ChotFile> chotApDung(const std::string& thuMuc);

// Removes the service of the tunnel of that name. Needs no registry: go-bo
// and --go-tunnel use it when rededo.json cannot be loaded.
Loi goTunnel(platform::MoiTruong& mt, const std::string& tenTunnel);

// True when "sc query" finds the service of the tunnel of that name. Only
// sc's words count, not its exit status; a query that cannot run at all
// finds nothing. Never fails.
bool coTunnel(platform::MoiTruong& mt, const std::string& tenTunnel);

// For go-bo: goTunnel where there is a tunnel to remove. No WireGuard on the
// machine, or a removal that fails while coTunnel no longer finds the tunnel
// (there was none), is no error; a tunnel still there after a failed removal
// is "khong go duoc tunnel 'NAME': <goTunnel's error>".
Loi goTunnelNeuCo(platform::MoiTruong& mt, const std::string& tenTunnel);

// The WireGuard side of the program: brings the tunnel in line with the
// registry and reads its state. main builds one, beside the registry it reads,
// over the same system seam (mt and so outlive it); the applies of the whole
// process take turns through it.
class DieuKhienWG {
 public:
  DieuKhienWG(platform::MoiTruong& mt, SoDangKy& so) : mt_(mt), so_(so) {}
  DieuKhienWG(const DieuKhienWG&) = delete;
  DieuKhienWG& operator=(const DieuKhienWG&) = delete;

  // Writes both server files (0600, flushed) from one state of the record,
  // under the registry's lock. Each is written whole beside its place, under a
  // temporary name of its own (MoiTruong::tenTamRieng), and renamed over it, so
  // a reader sees the old or the new text, never a part. diaChiCai: the
  // address the installed tunnel was given ("" when none is known); when the
  // new text has another, it is kept first in <tunnel>.dia-chi-cu (flushed),
  // so that an apply cut short before the tunnel is installed again still
  // knows it, however the full file reads by then.
  KetQua<FileMayChu> ghiCauHinhMayChu(const std::string& diaChiCai = "");

  // True when the tunnel's service exists ("sc query"). Never fails.
  bool tunnelDaCai();

  // Writes the server files, then installs or synchronises the tunnel. A
  // tunnel installed with another address (the settings changed the mask)
  // is installed again, as synchronising never changes the interface's
  // address; the message says so.
  // Returns the message for the user (empty when the error is set). The
  // registry's lock is not held while a WireGuard tool runs.
  //
  // Applies take turns (see wg/lan_luot.h), also with other processes (see
  // chotApDung): the tunnel always ends on the record as it was after the
  // last change whose apDung has returned. A call that arrives while another
  // runs waits, and shares the result of the next run, which reads the record
  // after its arrival. Each WireGuard tool runs at most kHanBuoc
  // (wg/thoi_han.h).
  KetQua<std::string> apDung();

  // Removes the tunnel's service.
  Loi goTunnel();
  // goTunnelNeuCo for the record's tunnel.
  Loi goTunnelNeuCo();

  // The tunnel's name never changes after the load.
  std::string tenTunnel() const;

  // The peers' live state (wg/trang_thai.h). Calls that arrive while a
  // status command runs share its result (wg/lan_luot.h); a command
  // that has not ended after thoiHan is ended and counts as failed.
  TrangThaiWG trangThaiWG(std::chrono::milliseconds thoiHan = kHanTrangThaiWG);
  // sau is called with every status that trangThaiWG read successfully, on
  // the caller's task (the history takes it as a sample); it must be quick.
  // Once this returns the previous one is no longer called; nullptr: none.
  void datSauTrangThai(std::function<void(const TrangThaiWG&)> sau);

  // The first apply of a server course runs beside the web server
  // (viec_nen/ap_dung_dau.h); the dashboard says so until it ends.
  void datApDungDau(bool dangChay) { apDungDau_ = dangChay; }
  bool dangApDungDau() const { return apDungDau_; }

  // Clients the expiry sweep locked whose apply has not yet succeeded.
  MayChoApDung& hetHanChoApDung() { return hetHanCho_; }
  const MayChoApDung& hetHanChoApDung() const { return hetHanCho_; }

 private:
  KetQua<std::string> apDungMotLan();

  platform::MoiTruong& mt_;
  SoDangKy& so_;
  LanLuot lanLuot_;
  ChiaSeLanChay<TrangThaiWG> lanTrangThai_;
  uint64_t soLanDump_ = 0;  // runs of the dump command started; under lanTrangThai_'s run
  std::atomic<size_t> coDumpCuoi_{0};  // the last dump's size in bytes
  std::atomic<bool> apDungDau_{false};
  MayChoApDung hetHanCho_;
  std::mutex muSau_;
  std::function<void(const TrangThaiWG&)> sauTrangThai_;  // guarded by muSau_
};
