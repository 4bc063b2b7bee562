#include "main/chay_zekvpn.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "cai/cai_dat.h"
#include "cai/go_khi_hong.h"
#include "data/cau_hinh.h"
#include "data/dat_lai_mat_khau.h"
#include "data/so_dang_ky.h"
#include "dich_vu/dich_vu.h"
#include "lich_su/kho_lich_su.h"
#include "platform/bao_ve_thu_muc.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "trang/ung_dung_web.h"
#include "viec_nen/ap_dung_dau.h"
#include "viec_nen/lay_mau.h"
#include "viec_nen/quet_het_han.h"
#include "wg/ap_dung.h"

namespace {

// The C library's heaps shared by all threads.
constexpr int kVungNho = 2;

int thanhCong(platform::MoiTruong& mt, const std::string& dong) {
  mt.inRa(dong + "\n");
  return 0;
}

int thatBai(platform::MoiTruong& mt, const std::string& truoc, const Loi& loi) {
  std::string dong = truoc.empty() ? loi.text() : truoc + " " + loi.text();
  mt.inLoi(dong + "\n");
  return 1;
}

// While it lives, mt's log goes to the data folder's nhat_ky.txt, opened only
// when a line comes: go-bo keeps there the steps that failed.
class NhatKyLenh {
 public:
  NhatKyLenh(platform::MoiTruong& mt, const std::string& thuMuc)
      : mt_(mt), noi_(mt, platform::noiDuongDan(thuMuc, "nhat_ky.txt")) {
    mt_.datNoiNhatKy(&noi_);
  }
  ~NhatKyLenh() { mt_.datNoiNhatKy(nullptr); }
  NhatKyLenh(const NhatKyLenh&) = delete;
  NhatKyLenh& operator=(const NhatKyLenh&) = delete;

 private:
  platform::MoiTruong& mt_;
  NhatKyKhiCan noi_;
};

// The command words; -1 when the argument is none of them.
int chayLenh(platform::MoiTruong& mt, const std::string& lenh, SoDangKy& so, DieuKhienWG& wg) {
  if (lenh == "go-bo") {
    Loi loi = goBo(mt, wg);
    return loi ? thatBai(mt, "", loi) : thanhCong(mt, "Da go bo ZEK VPN.");
  }
  if (lenh == "cai-dat") {
    Loi loi = caiDat(mt, so);
    return loi ? thatBai(mt, "", loi) : thanhCong(mt, "Da cai dat ZEK VPN.");
  }
  if (lenh == "--apdung") {
    KetQua<std::string> kq = wg.apDung();
    return kq.loi ? thatBai(mt, "", kq.loi) : thanhCong(mt, kq.giaTri);
  }
  if (lenh == "dat-lai-mat-khau") {
    // A running service notices the new password in the file and ends its
    // sessions there.
    KetQua<MatKhauMoi> kq = datLaiMatKhau(so);
    if (kq.loi) return thatBai(mt, "", kq.loi);
    mt.inRa(bangDatLai(kq.giaTri));
    return 0;
  }
  if (lenh == "--go-tunnel") {
    Loi loi = wg.goTunnel();
    return loi ? thatBai(mt, "", loi) : thanhCong(mt, "Da go tunnel.");
  }
  return -1;
}

int chayTruocMat(platform::MoiTruong& mt, SoDangKy& so, DieuKhienWG& wg,
                 const TuyChonChay& tuyChon) {
  // The page opens whatever the WireGuard tools do: the first apply runs
  // beside it and is waited for when the server ends.
  viec_nen::ApDungDau apDungDau(wg,
                                [&mt](const Loi& loi) { thatBai(mt, "Canh bao ap dung:", loi); });
  // The history is opened once and sampled beside the site; expiry dates are
  // acted on for as long as the site runs.
  lich_su::KhoLichSu lichSu(mt, so.thuMuc());
  viec_nen::ChayLayMau layMau(mt, so, wg, lichSu, tuyChon.chuKyLayMau);
  viec_nen::ChayQuetHetHan quetHetHan(mt, so, viec_nen::apDungQuetCua(wg), tuyChon.chuKyQuet,
                                      &lichSu);
  TuyChonWeb tc;
  tc.gioiHan = tuyChon.gioiHan;
  tc.lichSu = &lichSu;
  if (Loi loi = batDauWeb(mt, so, wg, tc)) return thatBai(mt, "Loi web:", loi);
  return 0;
}

}  // namespace

int chayZekVpn(platform::MoiTruong& mt, int argc, char** argv, const TuyChonChay& tuyChon) {
  // Before any thread starts, so that the history's sampler and the sweeps
  // share the heaps with the site's workers instead of keeping their own.
  platform::gioiHanVungNho(kVungNho);
  // Before anything in the folder is read or written: the folder is created
  // when missing, and whoever made it must no longer be able to read the
  // keys or plant a configuration.
  const std::string thuMuc = thuMucDuLieu();
  if (Loi loi = platform::baoVeThuMuc(mt, thuMuc)) {
    // A service has no console for the reason: its manager is told instead.
    if (argc <= 1 && laDichVu()) baoKhongKhoiDongDuoc();
    return thatBai(mt, "", loi);
  }
  // The lasting state and its owners, for every course.
  SoDangKy so(mt, thuMuc);
  DieuKhienWG wg(mt, so);
  // Removing makes nothing: with no file there is no server to set up.
  const bool laGo = argc > 1 && laLenhGo(argv[1]);
  std::optional<NhatKyLenh> nhatKy;
  if (laGo) nhatKy.emplace(mt, thuMuc);
  if (Loi loi = laGo ? so.napCauHinhCoSan() : so.napCauHinh()) {
    // Removing stays possible with a damaged or missing file.
    int ma = laGo ? goKhiKhongNap(mt, argv[1], thuMuc, loi) : -1;
    return ma >= 0 ? ma : thatBai(mt, "Loi nap cau hinh:", loi);
  }
  // The file's parse tree, many times the record's size, is free now: its
  // pages go back before the long run instead of staying with the heap.
  platform::traBoNhoRanh();
  if (argc > 1) {
    int ma = chayLenh(mt, argv[1], so, wg);
    if (ma >= 0) {
      std::fflush(stdout);
      return ma;
    }
  }
  if (laDichVu()) {
    if (!chayDichVu(mt, so, wg, tuyChon)) {
      // Work still runs on so, wg and mt: leave without destroying them.
      std::fflush(nullptr);
      std::_Exit(0);
    }
    return 0;
  }
  return chayTruocMat(mt, so, wg, tuyChon);
}
