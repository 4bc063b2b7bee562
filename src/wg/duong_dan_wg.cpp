#include "platform/moi_truong.h"
#include "platform/paths.h"
#include "wg/ap_dung.h"

DuongDanWG duongDanWG(platform::MoiTruong& mt) {
  std::string thuMuc = platform::thuMucWireGuard();
  DuongDanWG dd;
  dd.wireguardExe = platform::noiDuongDan(thuMuc, "wireguard.exe");
  dd.wgExe = platform::noiDuongDan(thuMuc, "wg.exe");
  // Only wg.exe tells whether WireGuard is installed; nothing is searched.
  dd.coCai = !mt.thongTin(dd.wgExe).loi;
  return dd;
}
