/*
 * Runs one quota pass: the instant becomes a local month, whose name and start go to apHanMuc with
 * the month's traffic, and the clients it unlocked and locked are then logged one by one.
 */
#include "viec_nen/quet_han_muc.h"

#include "data/het_han.h"
#include "data/lich_dia_phuong.h"
#include "lich_su/dung_thang.h"
#include "trang/nhat_ky_viec.h"

namespace viec_nen {

KetQua<DoiHanMuc> quetHanMuc(platform::MoiTruong& mt, SoDangKy& so, lich_su::LichSu* lichSu,
                             int64_t bayGio) {
  const web::NhatKyViec nk{mt, lichSu, "", ""};
  const ThangDiaPhuong thang = thangChuaNano(bayGio, lechMuiGioMay(mt));
  // Most registries set no quota: then the month's bytes of every client are
  // not read at all.
  if (!coViecHanMuc(so, thang.ten())) return {{}, Loi()};
  // Name and start come from the same thang, so the bytes counted and the month recorded cannot
  // disagree.
  KetQua<DoiHanMuc> kq =
      apHanMuc(so, lich_su::dungTuDauThang(lichSu, thang.dau), thang.ten(), bayGio);
  if (kq.loi) {
    web::ghiViecLoi(nk, "Khoa may het han muc loi:", kq.loi);
    return kq;
  }
  for (const MayKhach& m : kq.giaTri.daMo) {
    web::ghiViecMayKhach(nk, "Thang moi, da mo khoa may khach het han muc:", m.Ten, m.Id);
  }
  for (const MayKhach& m : kq.giaTri.daKhoa) {
    // Dereferencing HanMucGb relies on daKhoa holding only clients with a quota.
    web::ghiViecMayKhach(nk, "Het han muc thang, da khoa may khach:", m.Ten, m.Id,
                         "han muc " + hienThiHanMuc(*m.HanMucGb) + " GiB");
  }
  return kq;
}

}  // namespace viec_nen
