#include "cai/go_khi_hong.h"

#include <cstdio>
#include <optional>

#include "cai/moi_truong_cai.h"
#include "data/cau_hinh.h"
#include "data/doc_ten_tunnel.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "wg/ap_dung.h"

namespace {

// The stored name when the file can be read that far, else the default; and
// the warning that says which.
std::string tenTunnel(const std::string& thuMuc, const Loi& loiNap) {
  std::string duongDan = platform::noiDuongDan(thuMuc, "rededo.json");
  KetQua<platform::NoiDungFile> doc = platform::docFile(duongDan);
  std::optional<std::string> ten;
  if (!doc.loi && doc.giaTri.tonTai) ten = docTenTunnel(doc.giaTri.bytes);
  std::string canhBao =
      "Canh bao: khong doc duoc rededo.json (" + loiNap.text() + "), dung ten tunnel " +
      (ten ? *ten + " ghi trong file" : std::string(kTenTunnelMacDinh) + " mac dinh");
  platform::inLoi(canhBao + "\n");
  return ten ? *ten : kTenTunnelMacDinh;
}

int ketQua(const Loi& loi, const std::string& thanhCong) {
  if (loi) {
    platform::inLoi(loi.text() + "\n");
    return 1;
  }
  platform::inRa(thanhCong + "\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace

int goKhiKhongNap(const std::string& lenh, const std::string& thuMuc, const Loi& loiNap) {
  if (lenh == "go-bo") {
    std::string ten = tenTunnel(thuMuc, loiNap);
    MoiTruongCai mt = moiTruongThat([ten] { return goTunnel(ten); });
    return ketQua(goBoVoi(mt), "Da go bo ZEK VPN.");
  }
  if (lenh == "--go-tunnel") return ketQua(goTunnel(tenTunnel(thuMuc, loiNap)), "Da go tunnel.");
  return -1;
}
