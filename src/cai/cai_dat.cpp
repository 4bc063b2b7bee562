// cai-dat and go-bo: the firewall rule, the scheduled task and the service.
#include "cai/cai_dat.h"

#include <algorithm>
#include <utility>

#include "cai/tuong_lua.h"
#include "data/so_dang_ky.h"
#include "data/van_ban.h"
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

// The scheduled task older versions made.
constexpr const char* kTenTacVu = "ZEK VPN";
const std::vector<std::string> kDungTacVu = {"/end", "/tn", kTenTacVu};
const std::vector<std::string> kXoaTacVu = {"/delete", "/tn", kTenTacVu, "/f"};
const std::vector<std::string> kXemTacVu = {"/query", "/tn", kTenTacVu};
// What go-bo names the service when it remains.
const std::string kPhanDichVu = std::string("dich vu ") + kTenDichVu;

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

// What go-bo could not remove: each failed step is printed and logged as it
// happens, and the part it leaves behind is kept for the last line.
class ConLai {
 public:
  explicit ConLai(platform::MoiTruong& mt) : mt_(mt) {}

  void them(const std::string& phan, const Loi& loi) {
    // A tool's output on one line.
    const std::string dong = catKhoangTrang(motDong(loi.text()));
    mt_.inLoi(dong + "\n");
    mt_.ghiNhatKy({"Go bo:", dong});
    if (std::find(phan_.begin(), phan_.end(), phan) == phan_.end()) phan_.push_back(phan);
  }

  // None when every step succeeded; else which parts remain.
  Loi ketQua() {
    if (phan_.empty()) return Loi();
    std::string ds;
    for (const std::string& p : phan_) ds += (ds.empty() ? "" : ", ") + p;
    Loi loi("khong go bo het duoc ZEK VPN, con lai: " + ds);
    mt_.ghiNhatKy({"Go bo:", loi.text()});
    return loi;
  }

 private:
  platform::MoiTruong& mt_;
  std::vector<std::string> phan_;
};

// Stops and deletes the service; one that does not exist is no failure.
void goDichVu(platform::MoiTruong& mt, platform::QuanLyDichVu& ql, ConLai& con) {
  auto s = ql.mo(kTenDichVu);
  if (s.loi.ma() == dv::kLoiKhongTonTai) return;
  if (s.loi) return con.them(kPhanDichVu, s.loi.boc("khong mo duoc dich vu"));
  // Deleted also when it will not stop: it goes once it stops.
  if (Loi loi = dungDichVu(mt, *s.giaTri)) {
    con.them(kPhanDichVu, loi.boc("khong dung duoc dich vu"));
  }
  Loi xoa = s.giaTri->xoa();
  if (xoa && xoa.ma() != dv::kLoiKhongTonTai) {
    con.them(kPhanDichVu, xoa.boc("khong xoa duoc dich vu"));
  }
}

// Runs the tool's removal; a failure counts only when its query still finds
// the thing by its name ten, since both tools fail to remove what is not
// there (Wine's schtasks answers a query with nothing and status 0).
Loi xoaNeuCon(platform::MoiTruong& mt, const std::string& congCu,
              const std::vector<std::string>& xoa, const std::vector<std::string>& xem,
              const std::string& ten) {
  KetQua<std::string> kq = chayAn(mt, congCu, xoa);
  if (!kq.loi) return Loi();
  KetQua<std::string> con = chayAn(mt, congCu, xem);
  if (con.loi || con.giaTri.find(ten) == std::string::npos) return Loi();
  return Loi(platform::moTaLoiLenh(kq), kq.loi.ma());
}

}  // namespace

std::string dongLenhDichVu(const std::string& chuongTrinh, bool luonNgoac) {
  // With luonNgoac false, C:\zek\a.exe stays bare and C:\Program Files\a.exe is quoted; unquoted,
  // Windows could take the blank for the end of the program's name.
  bool ngoac = luonNgoac || chuongTrinh.find_first_of(" \t") != std::string::npos;
  return ngoac ? "\"" + chuongTrinh + "\"" : chuongTrinh;
}

Loi dungDichVu(platform::MoiTruong& mt, platform::DichVuMo& s) {
  KetQua<platform::TrangThaiDichVu> tl = s.dieuKhien(dv::kLenhDung);
  if (tl.loi) return tl.loi.ma() == dv::kLoiChuaChay ? Loi() : tl.loi;
  uint32_t tinh = tl.giaTri.trangThai;
  for (int lan = 0; tinh != dv::kDaDung; ++lan) {
    if (lan == kSoLanHoiDung) {
      const auto giay = (kNhipDung * kSoLanHoiDung).count() / 1000;
      return Loi("van chua dung sau " + std::to_string(giay) + " giay");
    }
    mt.ngu(kNhipDung);
    KetQua<platform::TrangThaiDichVu> tt = s.trangThai();
    if (tt.loi) return tt.loi;
    tinh = tt.giaTri.trangThai;
  }
  return Loi();
}

Loi caiDatVoi(platform::MoiTruong& mt, int64_t congLang, const DatChuongTrinh& dat) {
  KetQua<std::string> exe = mt.duongDanChuongTrinh();
  if (exe.loi) return exe.loi.boc("khong lay duoc duong dan chuong trinh");
  const std::string moCong = "mo cong " + std::to_string(congLang) + " loi";
  if (Loi loi = kiemTraCong(congLang)) return loi.boc(moCong);
  boQua(chayAn(mt, "schtasks", kDungTacVu));
  boQua(chayAn(mt, "schtasks", kXoaTacVu));
  boQua(chayAn(mt, "netsh", lenhXoaQuyTac()));
  KetQua<std::string> them = chayAn(mt, "netsh", lenhThemQuyTac(congLang));
  if (them.loi) return Loi(moCong + ": " + platform::moTaLoiLenh(them), them.loi.ma());
  KetQua<std::string> daDat = dat(exe.giaTri);
  if (daDat.loi) return daDat.loi.boc("khong chep duoc chuong trinh");
  exe.giaTri = daDat.giaTri;

  auto ql = mt.ketNoiQuanLyDichVu();
  if (ql.loi) return ql.loi.boc("khong mo duoc trinh quan ly dich vu");
  auto s = ql.giaTri->mo(kTenDichVu);
  if (s.loi) {
    s = taoDichVu(*ql.giaTri, exe.giaTri);
    if (s.loi) return s.loi.boc("khong tao duoc dich vu");
  } else {
    // One that will not stop is still updated; starting it then says so.
    (void)dungDichVu(mt, *s.giaTri);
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

Loi goBoVoi(platform::MoiTruong& mt, const std::string& tenTunnel,
            const std::function<Loi()>& goTunnel) {
  ConLai con(mt);
  auto ql = mt.ketNoiQuanLyDichVu();
  if (ql.loi) {
    con.them(kPhanDichVu, ql.loi.boc("khong mo duoc trinh quan ly dich vu"));
  } else {
    goDichVu(mt, *ql.giaTri, con);
  }
  boQua(chayAn(mt, "schtasks", kDungTacVu));
  if (Loi loi = xoaNeuCon(mt, "schtasks", kXoaTacVu, kXemTacVu, kTenTacVu)) {
    con.them(std::string("tac vu ") + kTenTacVu,
             loi.boc(std::string("khong xoa duoc tac vu ") + kTenTacVu));
  }
  if (Loi loi = goTunnel()) con.them("tunnel '" + tenTunnel + "'", loi);
  if (Loi loi = xoaNeuCon(mt, "netsh", lenhXoaQuyTac(), lenhXemQuyTac(), kTenQuyTac)) {
    con.them("luat tuong lua", loi.boc("khong xoa duoc luat tuong lua"));
  }
  return con.ketQua();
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
  int64_t cong = so.doc([](const CauHinh& cfg) { return cfg.CongLang; });
  return caiDatVoi(mt, cong, [&mt](const std::string& chuongTrinh) {
    return chepChuongTrinh(mt, chuongTrinh, mt.duongDanCaiDat());
  });
}
Loi goBo(platform::MoiTruong& mt, DieuKhienWG& wg) {
  return goBoVoi(mt, wg.tenTunnel(), [&wg] { return wg.goTunnelNeuCo(); });
}
