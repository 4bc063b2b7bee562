// cai-dat and go-bo: the firewall rule, the scheduled task and the service.
#include "cai/cai_dat.h"

#include <utility>

#include "cai/tuong_lua.h"
#include "data/so_dang_ky.h"
#include "platform/dau_ra.h"
#include "wg/ap_dung.h"
#include "wg/thoi_han.h"

namespace dv = platform::dv;

namespace {

// Install and removal both find the service by this name; under a changed name, an already
// installed service would no longer be found.
constexpr const char* kTenDichVu = "REDEDO";
constexpr const char* kTenHienThi = "ZEK VPN";
constexpr const char* kMoTa =
    "ZEK VPN - trang quan tri WireGuard tren may chu (web http://127.0.0.1:8777)";

const std::vector<std::string> kDungTacVu = {"/end", "/tn", "ZEK VPN"};
// "/f" deletes without asking for confirmation, which nobody could answer in a hidden window.
const std::vector<std::string> kXoaTacVu = {"/delete", "/tn", "ZEK VPN", "/f"};

// Restart after 2 s, 10 s and 30 s; the failure count resets after a day.
platform::KhoiPhuc khoiPhuc() {
  platform::KhoiPhuc k;
  k.datLaiSauGiay = 86400;
  for (uint32_t ms : {2000u, 10000u, 30000u}) k.hanhDong.push_back({dv::kHanhDongKhoiDongLai, ms});
  return k;
}

platform::ThongSoTao thongSoMoi(const std::string& chuongTrinh) {
  platform::ThongSoTao t;
  t.ten = kTenDichVu;
  t.cauHinh.loai = dv::kLoaiTienTrinhRieng;
  t.cauHinh.kieuKhoiDong = dv::kKhoiDongTuDong;
  t.cauHinh.kiemSoatLoi = dv::kBoQuaLoi;
  // A new service gets quotes only when its path needs them, while capNhatDichVu always asks for
  // them.
  t.cauHinh.dongLenh = dongLenhDichVu(chuongTrinh, false);
  t.cauHinh.tenHienThi = kTenHienThi;
  return t;
}

// Creates the service; one without its description is removed again.
KetQua<std::unique_ptr<platform::DichVuMo>> taoDichVu(platform::QuanLyDichVu& ql,
                                                      const std::string& chuongTrinh) {
  auto s = ql.tao(thongSoMoi(chuongTrinh));
  if (s.loi) return s;
  // The caller gets the datMoTa error, the first cause, whatever xoa gives.
  if (Loi loi = s.giaTri->datMoTa(kMoTa)) {
    (void)s.giaTri->xoa();
    return {nullptr, loi};
  }
  return s;
}

// Renews display name, description, start type and command line, keeping
// every other setting as the manager holds it. An unreadable configuration
// is left alone.
Loi capNhatDichVu(platform::DichVuMo& s, const std::string& chuongTrinh) {
  KetQua<platform::CauHinhDichVu> hien = s.docCauHinh();
  // An empty Loi counts as success, so caiDatVoi goes on to start the service with its stored
  // settings.
  if (hien.loi) return Loi();
  hien.giaTri.tenHienThi = kTenHienThi;
  hien.giaTri.moTa = kMoTa;
  hien.giaTri.kieuKhoiDong = dv::kKhoiDongTuDong;
  hien.giaTri.dongLenh = dongLenhDichVu(chuongTrinh, true);
  return s.doiCauHinh(hien.giaTri);
}

// Drops a tool's result on purpose: deleting a task or rule that does not exist fails, and that
// must not end the install or removal.
void boQua(const KetQua<std::string>&) {}

}  // namespace

std::string dongLenhDichVu(const std::string& chuongTrinh, bool luonNgoac) {
  // With luonNgoac false, C:\zek\a.exe stays bare and C:\Program Files\a.exe is quoted; unquoted,
  // Windows could take the blank for the end of the program's name.
  bool ngoac = luonNgoac || chuongTrinh.find_first_of(" \t") != std::string::npos;
  return ngoac ? "\"" + chuongTrinh + "\"" : chuongTrinh;
}

void dungDichVu(platform::MoiTruong& mt, platform::DichVuMo& s) {
  KetQua<platform::TrangThaiDichVu> tl = s.dieuKhien(dv::kLenhDung);
  // A refused stop, as for a service that is not running, returns at once without waiting.
  if (tl.loi) return;
  uint32_t tinh = tl.giaTri.trangThai;
  // The stop reply may already say stopped, and then there is no sleep. Otherwise the sleeps add
  // up to at most 40 x 250 ms = 10 s.
  for (int lan = 0; tinh != dv::kDaDung && lan < 40; ++lan) {
    mt.ngu(kNhipDung);
    KetQua<platform::TrangThaiDichVu> tt = s.trangThai();
    if (tt.loi) return;
    tinh = tt.giaTri.trangThai;
  }
}

Loi caiDatVoi(platform::MoiTruong& mt, int64_t congLang, const DatChuongTrinh& dat) {
  KetQua<std::string> exe = mt.duongDanChuongTrinh();
  if (exe.loi) return exe.loi.boc("khong lay duoc duong dan chuong trinh");
  const std::string moCong = "mo cong " + std::to_string(congLang) + " loi";
  // Checked before the first command, so a bad port leaves the system untouched.
  if (Loi loi = kiemTraCong(congLang)) return loi.boc(moCong);
  boQua(chayAn(mt, "schtasks", kDungTacVu));
  boQua(chayAn(mt, "schtasks", kXoaTacVu));
  // The old rule goes first, since netsh would add a second one beside it and a former port would
  // stay open.
  boQua(chayAn(mt, "netsh", lenhXoaQuyTac()));
  KetQua<std::string> them = chayAn(mt, "netsh", lenhThemQuyTac(congLang));
  if (them.loi) return Loi(moCong + ": " + platform::moTaLoiLenh(them), them.loi.ma());
  KetQua<std::string> daDat = dat(exe.giaTri);
  if (daDat.loi) return daDat.loi.boc("khong chep duoc chuong trinh");
  // From here on the service is given the installed copy, not the file the administrator started.
  exe.giaTri = daDat.giaTri;

  auto ql = mt.ketNoiQuanLyDichVu();
  if (ql.loi) return ql.loi.boc("khong mo duoc trinh quan ly dich vu");
  auto s = ql.giaTri->mo(kTenDichVu);
  if (s.loi) {
    s = taoDichVu(*ql.giaTri, exe.giaTri);
    if (s.loi) return s.loi.boc("khong tao duoc dich vu");
  } else {
    // The old process has to end before batDau below. If it were still running, batDau would give
    // kLoiDangChay, which counts as success, and the old program would carry on.
    dungDichVu(mt, *s.giaTri);
    if (Loi loi = capNhatDichVu(*s.giaTri, exe.giaTri)) {
      return loi.boc("khong cap nhat duoc dich vu");
    }
  }
  platform::DichVuMo& dichVu = *s.giaTri;
  (void)dichVu.datKhoiPhuc(khoiPhuc());
  (void)dichVu.datKhoiPhucKhiLoiThuong(true);
  Loi batDau = dichVu.batDau();
  if (batDau && batDau.ma() != dv::kLoiDangChay) return batDau.boc("khong bat duoc dich vu");
  return Loi();
}

// Each step runs whatever became of the one before, so a partly installed system can be cleared
// too. The service is stopped before xoa because Windows keeps a deleted service until it has
// stopped.
Loi goBoVoi(platform::MoiTruong& mt, const std::function<Loi()>& goTunnel) {
  auto ql = mt.ketNoiQuanLyDichVu();
  if (!ql.loi) {
    auto s = ql.giaTri->mo(kTenDichVu);
    if (!s.loi) {
      dungDichVu(mt, *s.giaTri);
      (void)s.giaTri->xoa();
    }
  }
  boQua(chayAn(mt, "schtasks", kDungTacVu));
  boQua(chayAn(mt, "schtasks", kXoaTacVu));
  (void)goTunnel();
  boQua(chayAn(mt, "netsh", lenhXoaQuyTac()));
  return Loi();
}

KetQua<std::string> chayAn(platform::MoiTruong& mt, const std::string& ten,
                           const std::vector<std::string>& tham) {
  platform::CachChay cach;
  cach.gopLoi = true;
  cach.an = true;
  cach.congCuHeThong = true;
  cach.thoiHan = kHanBuoc;
  return mt.chayChuongTrinh(ten, tham, cach);
}

Loi caiDat(platform::MoiTruong& mt, const SoDangKy& so) {
  // The port is copied out first, so the slow install steps run outside the so.doc callback.
  int64_t cong = so.doc([](const CauHinh& cfg) { return cfg.CongLang; });
  return caiDatVoi(mt, cong, [&mt](const std::string& chuongTrinh) {
    return chepChuongTrinh(mt, chuongTrinh, mt.duongDanCaiDat());
  });
}
Loi goBo(platform::MoiTruong& mt, DieuKhienWG& wg) {
  // Capturing wg by reference is enough: goBoVoi calls the function before it returns and does not
  // keep it.
  return goBoVoi(mt, [&wg] { return wg.goTunnel(); });
}
