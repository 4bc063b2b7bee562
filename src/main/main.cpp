// The entry point: take the data folder over, build the owners of the lasting
// state (the registry and WireGuard) once, load the configuration, then run
// exactly one course with them: a command word, the service, or the
// foreground server.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cai/cai_dat.h"
#include "cai/go_khi_hong.h"
#include "data/cau_hinh.h"
#include "data/dat_lai_mat_khau.h"
#include "data/so_dang_ky.h"
#include "dich_vu/dich_vu.h"
#include "platform/bao_ve_thu_muc.h"
#include "platform/console.h"
#include "trang/ung_dung_web.h"
#include "viec_nen/ap_dung_dau.h"
#include "viec_nen/quet_het_han.h"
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

// The command words; -1 when the argument is none of them.
int chayLenh(const std::string& lenh, SoDangKy& so, DieuKhienWG& wg) {
  if (lenh == "go-bo") {
    Loi loi = goBo(wg);
    return loi ? thatBai("", loi) : thanhCong("Da go bo ZEK VPN.");
  }
  if (lenh == "cai-dat") {
    Loi loi = caiDat(so, wg);
    return loi ? thatBai("", loi) : thanhCong("Da cai dat ZEK VPN.");
  }
  if (lenh == "--apdung") {
    KetQua<std::string> kq = wg.apDung();
    return kq.loi ? thatBai("", kq.loi) : thanhCong(kq.giaTri);
  }
  if (lenh == "dat-lai-mat-khau") {
    // A running service notices the new password in the file and ends its
    // sessions there.
    KetQua<MatKhauMoi> kq = datLaiMatKhau(so);
    if (kq.loi) return thatBai("", kq.loi);
    platform::inRa(bangDatLai(kq.giaTri));
    return 0;
  }
  if (lenh == "--go-tunnel") {
    Loi loi = wg.goTunnel();
    return loi ? thatBai("", loi) : thanhCong("Da go tunnel.");
  }
  return -1;
}

int chayTruocMat(SoDangKy& so, DieuKhienWG& wg) {
  // The page opens whatever the WireGuard tools do: the first apply runs
  // beside it and is waited for when the server ends.
  viec_nen::ApDungDau apDungDau(wg, [](const Loi& loi) { thatBai("Canh bao ap dung:", loi); });
  // Expiry dates are acted on for as long as the site runs.
  viec_nen::ChayQuetHetHan quetHetHan(so, viec_nen::moiTruongQuetThat(wg));
  if (Loi loi = batDauWeb(so, wg)) return thatBai("Loi web:", loi);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::chuanBiConsole();
  // Before anything in the folder is read or written: the folder is created
  // when missing, and whoever made it must no longer be able to read the
  // keys or plant a configuration.
  const std::string thuMuc = thuMucDuLieu();
  if (Loi loi = platform::baoVeThuMuc(thuMuc)) return thatBai("", loi);
  // The lasting state and its owners, for every course.
  SoDangKy so(thuMuc);
  DieuKhienWG wg(so);
  if (Loi loi = so.napCauHinh()) {
    // Removing stays possible with a damaged file.
    int ma = argc > 1 ? goKhiKhongNap(argv[1], thuMuc, loi) : -1;
    return ma >= 0 ? ma : thatBai("Loi nap cau hinh:", loi);
  }
  if (argc > 1) {
    int ma = chayLenh(argv[1], so, wg);
    if (ma >= 0) {
      std::fflush(stdout);
      return ma;
    }
  }
  if (laDichVu()) {
    if (!chayDichVu(so, wg)) {
      // Work still runs on so and wg: leave without destroying them.
      std::fflush(nullptr);
      std::_Exit(0);
    }
    return 0;
  }
  return chayTruocMat(so, wg);
}
