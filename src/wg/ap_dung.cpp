#include "wg/ap_dung.h"

#include <string>
#include <utility>
#include <vector>

#include "data/cau_hinh_wg.h"
#include "platform/chot_file.h"
#include "platform/dau_ra.h"
#include "platform/paths.h"
#include "wg/lan_luot.h"
#include "wg/thoi_han.h"

namespace {

// Both WireGuard commands report through standard output and error together,
// with default window settings.
KetQua<std::string> chayLenhWG(platform::MoiTruong& mt, const std::string& chuongTrinh,
                               const std::vector<std::string>& thamSo) {
  platform::CachChay cach;
  cach.gopLoi = true;
  cach.thoiHan = kHanBuoc;
  return mt.chayChuongTrinh(chuongTrinh, thamSo, cach);
}

using platform::moTaLoiLenh;

// WireGuard may read the file at any moment (another apply, the tunnel
// service): it gets the old text or the new one, never a part. An empty file
// would remove every peer.
// The temporary name is this call's own, so that another process applying
// at the same moment never writes into it; a failed write leaves none.
// lenDia: on disk before the rename makes it the file, for a file that must
// survive a power loss whole.
Loi ghiThayThe(platform::MoiTruong& mt, const std::string& duongDan, const std::string& noiDung,
               bool lenDia = true) {
  std::string tam = mt.tenTamRieng(duongDan);
  // It holds the server's private key: owner only.
  Loi loi = mt.ghiFile(tam, noiDung, 0600, lenDia);
  if (!loi) loi = mt.doiTen(tam, duongDan);
  if (loi) (void)mt.xoaFile(tam);
  return loi;
}

// Temporary server files that a process ended mid-write (kill, power loss)
// left behind. Only called under the apply lock, which every writer of the
// server files holds, so none of them is still being written.
void xoaTamBoLai(platform::MoiTruong& mt, const std::string& thuMuc, const std::string& tunnel) {
  KetQua<std::vector<platform::MucThuMuc>> muc = mt.lietKeThuMuc(thuMuc);
  for (const platform::MucThuMuc& m : muc.giaTri) {
    if (m.laThuMuc || m.laLienKet) continue;
    bool cuaTunnel =
        m.ten.rfind(tunnel + ".conf.", 0) == 0 || m.ten.rfind(tunnel + ".sync.conf.", 0) == 0;
    bool laTam = m.ten.size() > 4 && m.ten.compare(m.ten.size() - 4, 4, ".tmp") == 0;
    if (cuaTunnel && laTam) (void)mt.xoaFile(platform::noiDuongDan(thuMuc, m.ten));
  }
}

// The value of a server text's "Address = " line; "" without one.
std::string diaChiTrong(const std::string& text) {
  const std::string dau = "Address = ";
  size_t i = text.compare(0, dau.size(), dau) == 0 ? 0 : text.find("\n" + dau);
  if (i == std::string::npos) return "";
  if (text[i] == '\n') ++i;
  i += dau.size();
  size_t cuoi = text.find('\n', i);
  return text.substr(i, cuoi == std::string::npos ? std::string::npos : cuoi - i);
}

// The short text from the full one: the same without its "Address = " line,
// which only the interface's part holds (every value is one line), so the
// ten thousand peers are not written out a second time.
std::string boDongDiaChi(std::string dayDu) {
  const size_t peer = dayDu.find("\n[Peer]\n");
  const size_t i = dayDu.find("\nAddress = ");
  if (i == std::string::npos || i > peer) return dayDu;
  const size_t cuoi = dayDu.find('\n', i + 1);
  dayDu.erase(i + 1, cuoi == std::string::npos ? std::string::npos : cuoi - i);
  return dayDu;
}

}  // namespace

std::string fileDiaChiCu(const std::string& thuMuc, const std::string& tunnel) {
  return platform::noiDuongDan(thuMuc, tunnel + ".dia-chi-cu");
}

KetQua<FileMayChu> DieuKhienWG::ghiCauHinhMayChu(const std::string& diaChiCai) {
  // Both texts come from one state of the record, and two calls never write
  // the files at the same moment.
  return so_.doc([&](const CauHinh& cfg) {
    KetQua<FileMayChu> kq;
    const std::string& thuMuc = so_.thuMuc();
    kq.giaTri.fileDayDu = platform::noiDuongDan(thuMuc, cfg.TenTunnel + ".conf");
    kq.giaTri.fileRutGon = platform::noiDuongDan(thuMuc, cfg.TenTunnel + ".sync.conf");
    std::string dayDu = cauHinhMayChu(cfg, true);
    kq.giaTri.diaChi = diaChiTrong(dayDu);
    if (!diaChiCai.empty() && diaChiCai != kq.giaTri.diaChi) {
      kq.loi = ghiThayThe(mt_, fileDiaChiCu(thuMuc, cfg.TenTunnel), diaChiCai);
      if (kq.loi) return kq;
    }
    kq.loi = ghiThayThe(mt_, kq.giaTri.fileDayDu, dayDu);
    if (kq.loi) return kq;
    // The short text is read only by the syncconf that follows, under the
    // apply lock, and written afresh by every apply: a power loss can take
    // it, so it need not wait for the disk (megabytes at ten thousand peers).
    kq.loi = ghiThayThe(mt_, kq.giaTri.fileRutGon, boDongDiaChi(std::move(dayDu)), false);
    return kq;
  });
}

KetQua<platform::ChotFile> chotApDung(const std::string& thuMuc) {
  return platform::ChotFile::lay(platform::noiDuongDan(thuMuc, kFileChotApDung));
}

std::string DieuKhienWG::tenTunnel() const {
  return so_.doc([](const CauHinh& cfg) { return cfg.TenTunnel; });
}

bool DieuKhienWG::tunnelDaCai() { return coTunnel(mt_, tenTunnel()); }

bool coTunnel(platform::MoiTruong& mt, const std::string& tenTunnel) {
  platform::CachChay cach;
  cach.gopLoi = true;
  cach.congCuHeThong = true;
  cach.thoiHan = kHanBuoc;
  KetQua<std::string> kq =
      mt.chayChuongTrinh("sc", {"query", "WireGuardTunnel$" + tenTunnel}, cach);
  return kq.giaTri.find("SERVICE_NAME") != std::string::npos ||
         kq.giaTri.find("STATE") != std::string::npos;
}

// Writes the server files, then installs or synchronises the tunnel, holding
// the apply lock of the data folder (see chotApDung).
KetQua<std::string> DieuKhienWG::apDungMotLan() {
  KetQua<platform::ChotFile> chot = chotApDung(so_.thuMuc());
  if (chot.loi) return {"", chot.loi};
  xoaTamBoLai(mt_, so_.thuMuc(), tenTunnel());
  const std::string tunnel = tenTunnel();
  // The address the installed tunnel was given: the one kept while an
  // earlier apply was changing it, else the full file's as the last apply
  // left it.
  const std::string fileCu = platform::noiDuongDan(so_.thuMuc(), tunnel + ".conf");
  const std::string fileCho = fileDiaChiCu(so_.thuMuc(), tunnel);
  KetQua<platform::NoiDungFile> cu = mt_.docFile(fileCu);
  KetQua<platform::NoiDungFile> cho = mt_.docFile(fileCho);
  const std::string diaChiCu = cho.giaTri.tonTai  ? cho.giaTri.bytes
                               : cu.giaTri.tonTai ? diaChiTrong(cu.giaTri.bytes)
                                                  : "";
  KetQua<FileMayChu> files = ghiCauHinhMayChu(diaChiCu);
  if (files.loi) return {"", files.loi};

  DuongDanWG dd = duongDanWG(mt_);
  if (!dd.coCai) {
    return {
        "Da ghi cau hinh, NHUNG chua thay WireGuard cai tren may (C:\\Program "
        "Files\\WireGuard). Cai WireGuard roi bam 'Ap dung' lai.",
        Loi()};
  }

  const bool daCai = tunnelDaCai();
  // Once the tunnel runs the new address, or none, the kept one is no more.
  auto quenDiaChiCu = [&] { (void)mt_.xoaFile(fileCho); };
  if (daCai && !diaChiCu.empty() && diaChiCu != files.giaTri.diaChi) {
    KetQua<std::string> go = chayLenhWG(mt_, dd.wireguardExe, {"/uninstalltunnelservice", tunnel});
    if (go.loi) {
      // The old text goes back, so that the next apply tries again.
      (void)ghiThayThe(mt_, files.giaTri.fileDayDu, cu.giaTri.bytes);
      return {"", Loi("go tunnel de doi dia chi loi: " + moTaLoiLenh(go))};
    }
    KetQua<std::string> cai =
        chayLenhWG(mt_, dd.wireguardExe, {"/installtunnelservice", files.giaTri.fileDayDu});
    // Gone: the next apply installs it as a new one.
    quenDiaChiCu();
    if (cai.loi) return {"", Loi("cai lai tunnel loi: " + moTaLoiLenh(cai))};
    return {"Da cai lai tunnel '" + tunnel + "' de doi dia chi sang " + files.giaTri.diaChi +
                " (may dang ket noi se ket noi lai).",
            Loi()};
  }

  if (cho.giaTri.tonTai) quenDiaChiCu();
  if (daCai) {
    // Peers that stay keep their sessions.
    KetQua<std::string> kq =
        chayLenhWG(mt_, dd.wgExe, {"syncconf", tunnel, files.giaTri.fileRutGon});
    if (kq.loi) return {"", Loi("syncconf loi: " + moTaLoiLenh(kq))};
    return {"Da cap nhat cau hinh (khong lam rot may dang ket noi).", Loi()};
  }

  KetQua<std::string> kq =
      chayLenhWG(mt_, dd.wireguardExe, {"/installtunnelservice", files.giaTri.fileDayDu});
  if (kq.loi) return {"", Loi("cai tunnel loi: " + moTaLoiLenh(kq))};
  return {"Da cai & bat tunnel '" + tunnel + "'.", Loi()};
}

KetQua<std::string> DieuKhienWG::apDung() {
  // Applies take turns: the files are written and handed to WireGuard in the
  // order their texts were taken, and a later change is never followed by an
  // apply that read the record before it.
  return lanLuot_.chay([this] { return apDungMotLan(); });
}

Loi DieuKhienWG::goTunnel() { return ::goTunnel(mt_, tenTunnel()); }

Loi goTunnel(platform::MoiTruong& mt, const std::string& tenTunnel) {
  DuongDanWG dd = duongDanWG(mt);
  if (!dd.coCai) return Loi("chua cai WireGuard");
  KetQua<std::string> kq = chayLenhWG(mt, dd.wireguardExe, {"/uninstalltunnelservice", tenTunnel});
  if (kq.loi) return Loi(moTaLoiLenh(kq));
  return Loi();
}

Loi DieuKhienWG::goTunnelNeuCo() { return ::goTunnelNeuCo(mt_, tenTunnel()); }

Loi goTunnelNeuCo(platform::MoiTruong& mt, const std::string& tenTunnel) {
  // Without WireGuard no tunnel of it can be installed.
  if (!duongDanWG(mt).coCai) return Loi();
  Loi loi = goTunnel(mt, tenTunnel);
  // WireGuard refuses to remove a tunnel it does not have: only one that
  // stays counts.
  if (!loi || !coTunnel(mt, tenTunnel)) return Loi();
  return loi.boc("khong go duoc tunnel '" + tenTunnel + "'");
}
