// cai-dat and go-bo: the firewall rule, the scheduled task and the service.
#include "cai/cai_dat.h"

#include <chrono>
#include <thread>
#include <utility>

#include "cai/moi_truong_cai.h"
#include "cai/tuong_lua.h"
#include "data/so_dang_ky.h"
#include "platform/dau_ra.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "wg/ap_dung.h"
#include "wg/thoi_han.h"

namespace dv = platform::dv;

namespace {

constexpr const char* kTenDichVu = "REDEDO";
constexpr const char* kTenHienThi = "ZEK VPN";
constexpr const char* kMoTa =
    "ZEK VPN - trang quan tri WireGuard tren may chu (web http://127.0.0.1:8777)";

const std::vector<std::string> kDungTacVu = {"/end", "/tn", "ZEK VPN"};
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
  t.cauHinh.dongLenh = dongLenhDichVu(chuongTrinh, false);
  t.cauHinh.tenHienThi = kTenHienThi;
  return t;
}

// Creates the service; one without its description is removed again.
KetQua<std::unique_ptr<platform::DichVuMo>> taoDichVu(platform::QuanLyDichVu& ql,
                                                      const std::string& chuongTrinh) {
  auto s = ql.tao(thongSoMoi(chuongTrinh));
  if (s.loi) return s;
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
  if (hien.loi) return Loi();
  hien.giaTri.tenHienThi = kTenHienThi;
  hien.giaTri.moTa = kMoTa;
  hien.giaTri.kieuKhoiDong = dv::kKhoiDongTuDong;
  hien.giaTri.dongLenh = dongLenhDichVu(chuongTrinh, true);
  return s.doiCauHinh(hien.giaTri);
}

void boQua(const KetQua<std::string>&) {}

}  // namespace

std::string dongLenhDichVu(const std::string& chuongTrinh, bool luonNgoac) {
  bool ngoac = luonNgoac || chuongTrinh.find_first_of(" \t") != std::string::npos;
  return ngoac ? "\"" + chuongTrinh + "\"" : chuongTrinh;
}

void dungDichVuVoi(platform::DichVuMo& s, const std::function<void(int ms)>& cho) {
  KetQua<platform::TrangThaiDichVu> tl = s.dieuKhien(dv::kLenhDung);
  if (tl.loi) return;
  uint32_t tinh = tl.giaTri.trangThai;
  for (int lan = 0; tinh != dv::kDaDung && lan < 40; ++lan) {
    cho(250);
    KetQua<platform::TrangThaiDichVu> tt = s.trangThai();
    if (tt.loi) return;
    tinh = tt.giaTri.trangThai;
  }
}

Loi caiDatVoi(const MoiTruongCai& mt, int64_t congLang) {
  KetQua<std::string> exe = mt.duongDanChuongTrinh();
  if (exe.loi) return exe.loi.boc("khong lay duoc duong dan chuong trinh");
  const std::string moCong = "mo cong " + std::to_string(congLang) + " loi";
  if (Loi loi = kiemTraCong(congLang)) return loi.boc(moCong);
  boQua(mt.chayAn("schtasks", kDungTacVu));
  boQua(mt.chayAn("schtasks", kXoaTacVu));
  boQua(mt.chayAn("netsh", lenhXoaQuyTac()));
  KetQua<std::string> them = mt.chayAn("netsh", lenhThemQuyTac(congLang));
  if (them.loi) return Loi(moCong + ": " + platform::moTaLoiLenh(them), them.loi.ma());
  KetQua<std::string> daDat = mt.datChuongTrinh(exe.giaTri);
  if (daDat.loi) return daDat.loi.boc("khong chep duoc chuong trinh");
  exe.giaTri = daDat.giaTri;

  auto ql = mt.ketNoi();
  if (ql.loi) return ql.loi.boc("khong mo duoc trinh quan ly dich vu");
  auto s = ql.giaTri->mo(kTenDichVu);
  if (s.loi) {
    s = taoDichVu(*ql.giaTri, exe.giaTri);
    if (s.loi) return s.loi.boc("khong tao duoc dich vu");
  } else {
    dungDichVuVoi(*s.giaTri, mt.cho);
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

Loi goBoVoi(const MoiTruongCai& mt) {
  auto ql = mt.ketNoi();
  if (!ql.loi) {
    auto s = ql.giaTri->mo(kTenDichVu);
    if (!s.loi) {
      dungDichVuVoi(*s.giaTri, mt.cho);
      (void)s.giaTri->xoa();
    }
  }
  boQua(mt.chayAn("schtasks", kDungTacVu));
  boQua(mt.chayAn("schtasks", kXoaTacVu));
  (void)mt.goTunnel();
  boQua(mt.chayAn("netsh", lenhXoaQuyTac()));
  return Loi();
}

MoiTruongCai moiTruongThat(std::function<Loi()> goTunnel) {
  MoiTruongCai mt;
  mt.duongDanChuongTrinh = platform::duongDanChuongTrinh;
  mt.datChuongTrinh = [](const std::string& chuongTrinh) {
    return chepChuongTrinh(chuongTrinh, platform::duongDanCaiDat());
  };
  mt.chayAn = chayAn;
  mt.ketNoi = platform::ketNoiQuanLyDichVu;
  mt.goTunnel = std::move(goTunnel);
  mt.cho = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  return mt;
}

KetQua<std::string> chayAn(const std::string& ten, const std::vector<std::string>& tham) {
  platform::CachChay cach;
  cach.gopLoi = true;
  cach.an = true;
  cach.congCuHeThong = true;
  cach.thoiHan = kHanBuoc;
  return platform::chayChuongTrinh(ten, tham, cach);
}

Loi caiDat(const SoDangKy& so, DieuKhienWG& wg) {
  int64_t cong = so.doc([](const CauHinh& cfg) { return cfg.CongLang; });
  return caiDatVoi(moiTruongThat([&wg] { return wg.goTunnel(); }), cong);
}
Loi goBo(DieuKhienWG& wg) {
  return goBoVoi(moiTruongThat([&wg] { return wg.goTunnel(); }));
}
void dungDichVu(platform::DichVuMo& s) {
  dungDichVuVoi(s, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
}
