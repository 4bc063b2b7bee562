/*
 * Carries out a removal command although the configuration failed to load. It salvages a tunnel
 * name from the raw file, passes it to the removal steps, then turns their error into one printed
 * line and an exit status.
 */
#include "cai/go_khi_hong.h"

#include <cstdio>
#include <optional>

#include "cai/cai_dat.h"
#include "data/cau_hinh.h"
#include "data/doc_ten_tunnel.h"
#include "platform/paths.h"
#include "wg/ap_dung.h"

namespace {

// The stored name when the file can be read that far, else the default; and
// the warning that says which.
std::string tenTunnel(platform::MoiTruong& mt, const std::string& thuMuc, const Loi& loiNap) {
  std::string duongDan = platform::noiDuongDan(thuMuc, "rededo.json");
  KetQua<platform::NoiDungFile> doc = mt.docFile(duongDan);
  std::optional<std::string> ten;
  // A failed read, a missing file and a name that cannot be extracted all leave ten empty, so
  // removal continues with kTenTunnelMacDinh.
  if (!doc.loi && doc.giaTri.tonTai) ten = docTenTunnel(doc.giaTri.bytes);
  std::string canhBao =
      "Canh bao: khong doc duoc rededo.json (" + loiNap.text() + "), dung ten tunnel " +
      (ten ? *ten + " ghi trong file" : std::string(kTenTunnelMacDinh) + " mac dinh");
  mt.inLoi(canhBao + "\n");
  return ten ? *ten : kTenTunnelMacDinh;
}

int ketQua(platform::MoiTruong& mt, const Loi& loi, const std::string& thanhCong) {
  if (loi) {
    mt.inLoi(loi.text() + "\n");
    return 1;
  }
  mt.inRa(thanhCong + "\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace

bool laLenhGo(const std::string& lenh) { return lenh == "go-bo" || lenh == "--go-tunnel"; }

int goKhiKhongNap(platform::MoiTruong& mt, const std::string& lenh, const std::string& thuMuc,
                  const Loi& loiNap) {
  if (lenh == "go-bo") {
    std::string ten = tenTunnel(mt, thuMuc, loiNap);
    // The name is passed twice: goBoVoi uses its own argument only to label a tunnel that remains,
    // while the lambda does the removing.
    Loi loi = goBoVoi(mt, ten, [&mt, ten] { return goTunnelNeuCo(mt, ten); });
    return ketQua(mt, loi, "Da go bo ZEK VPN.");
  }
  if (lenh == "--go-tunnel") {
    return ketQua(mt, goTunnel(mt, tenTunnel(mt, thuMuc, loiNap)), "Da go tunnel.");
  }
  // No warning has been printed here, since tenTunnel runs only inside the branches; -1 stays
  // distinct from ketQua's 0 and 1.
  return -1;
}
