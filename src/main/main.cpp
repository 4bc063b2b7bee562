// The entry point: load the configuration, then run exactly one course: a
// command word, the service, or the foreground server.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cai/cai_dat.h"
#include "data/cau_hinh.h"
#include "dich_vu/dich_vu.h"
#include "platform/bao_ve_thu_muc.h"
#include "platform/console.h"
#include "trang/web.h"
#include "wg/ap_dung.h"

namespace {

int thanhCong(const std::string& dong) {
  platform::inRa(dong + "\n");
  return 0;
}

int thatBai(const std::string& truoc, const Loi& loi) {
  std::string dong = truoc.empty() ? loi.text() : truoc + " " + loi.text();
  platform::inLoi(dong + "\n");
  return 1;
}

// The four command words; -1 when the argument is none of them.
int chayLenh(const std::string& lenh) {
  if (lenh == "go-bo") {
    Loi loi = goBo();
    return loi ? thatBai("", loi) : thanhCong("Da go bo ZEK VPN.");
  }
  if (lenh == "cai-dat") {
    Loi loi = caiDat();
    return loi ? thatBai("", loi) : thanhCong("Da cai dat ZEK VPN.");
  }
  if (lenh == "--apdung") {
    KetQua<std::string> kq = apDung();
    return kq.loi ? thatBai("", kq.loi) : thanhCong(kq.giaTri);
  }
  if (lenh == "--go-tunnel") {
    Loi loi = goTunnel();
    return loi ? thatBai("", loi) : thanhCong("Da go tunnel.");
  }
  return -1;
}

int chayTruocMat() {
  if (Loi loi = apDung().loi) thatBai("Canh bao ap dung:", loi);
  if (Loi loi = batDauWeb()) return thatBai("Loi web:", loi);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::chuanBiConsole();
  // Before anything in the folder is read or written: whoever made it must
  // no longer be able to read the keys or plant a configuration.
  if (Loi loi = platform::baoVeThuMuc(thuMucDuLieu())) return thatBai("", loi);
  if (Loi loi = napCauHinh()) return thatBai("Loi nap cau hinh:", loi);
  if (argc > 1) {
    int ma = chayLenh(argv[1]);
    if (ma >= 0) {
      std::fflush(stdout);
      return ma;
    }
  }
  if (laDichVu()) {
    if (!chayDichVu()) {
      // Work still runs on the shared records: leave without destroying them.
      std::fflush(nullptr);
      std::_Exit(0);
    }
    return 0;
  }
  return chayTruocMat();
}
