// Page data built from the configuration record. The pages never read the
// record itself: they get copies made under the registry's lock, so a page
// renders without the lock and never sees a change half made.
#pragma once

#include <string>

#include "data/cau_hinh.h"
#include "data/so_dang_ky.h"
#include "trang/xu_ly.h"

namespace web {

// `Cfg` of the dashboard and the settings page: DiemCuoi, CongLang,
// DiaChiWeb, KhoaCongMC, DiaChiMC, MaskMang. Holds the registry's lock for
// the copy only; private keys and the password's salt and hash are never
// handed to a page.
DuLieuTrang duLieuCfg(const SoDangKy& so);

// True while the initial password's note is in the data folder, that is
// until the password is changed: every page then asks for the change
// (`MatKhauBanDau`).
bool conMatKhauBanDau(const SoDangKy& so);

// One client as the pages read it: Id, IdURL (Id for "?id="), Ten, GhiChu,
// DiaChiVPN, Bat, its expiry date as HetHan (shown) and HetHanO (the date
// input's value), both empty without one, its monthly quota as HanMuc ("0,5",
// empty without one) and HetDungLuong (locked by its quota). m is a copy the
// caller owns.
DuLieuTrang duLieuMay(const MayKhach& m);
// The same fields set into d, an object, in place.
void ganMay(DuLieuTrang& d, const MayKhach& m);

// s as one URL query value: every byte but letters, digits and - . _ ~
// becomes %XX (a space too, never '+').
std::string maHoaThamSo(const std::string& s);

}  // namespace web
