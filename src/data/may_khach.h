// The client registry: operations on the record's client list. The changing
// operations go through the owner's thayDoi or, when they touch one client,
// thayDoiMot (data/so_dang_ky.h): they save before they return, and a failed
// save changes nothing. The lookups on a
// record (diaChiTiepTheo, timMayKhach) work on the record they are given.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/cau_hinh.h"
#include "data/dai_dia_chi.h"
#include "data/so_dang_ky.h"
#include "platform/loi.h"

// Adds an enabled client with the next address, a fresh key pair and id, and
// the expiry date and monthly quota (data/han_muc.h) when given. Name and
// note are cleaned and checked by lamSachNhan (van_ban.h); an empty name is
// "thieu ten". Returns a copy of it.
KetQua<MayKhach> themMayKhach(SoDangKy& so, const std::string& ten, const std::string& ghiChu,
                              const std::optional<ThoiDiem>& hetHan = std::nullopt,
                              const std::optional<double>& hanMucGb = std::nullopt);

// Renames a client and replaces its note, keeping its keys, address, id and
// dates. Name and note follow the rules of themMayKhach; an unknown id is
// "khong thay may khach". Returns a copy of it.
KetQua<MayKhach> suaMayKhach(SoDangKy& so, const std::string& id, const std::string& ten,
                             const std::string& ghiChu);

// Ids the registry makes have 8 characters: one a request sends longer than
// this is none of them, and is neither kept whole in a log nor in a notice.
inline constexpr size_t kDoDaiIdToiDa = 64;

// The first client of ch with this id, or nullptr. The pointer lives as long
// as ch is not changed.
MayKhach* timMayKhach(CauHinh& ch, const std::string& id);
const MayKhach* timMayKhach(const CauHinh& ch, const std::string& id);

// One change to the client with this id: sua edits a copy of it, which is
// saved in its place (SoDangKy::thayDoiMot) unless sua returns an error. An
// unknown id is "khong thay may khach". sua must not call the owner.
Loi suaMotMayKhach(SoDangKy& so, const std::string& id, const std::function<Loi(MayKhach&)>& sua);

// Sets the enabled flag by hand and saves, clearing the mark of a lock by
// its quota. Enabling a locked client is refused when its expiry date has
// passed (the date must move first) or when dungThang, its bytes of this
// month, reach its quota (the quota must rise or go first).
Loi datBat(SoDangKy& so, const std::string& id, bool bat, int64_t dungThang = 0);

// Removes the first client with this id (the one timMayKhach finds) and
// saves (also when none matched).
Loi xoaMayKhach(SoDangKy& so, const std::string& id);

// A copy of all clients sorted by their lower-case names. Holds the owner's
// lock for the copy only.
std::vector<MayKhach> danhSachSapXep(const SoDangKy& so);

// A copy of ds in that order.
std::vector<MayKhach> sapXepTheoTen(const std::vector<MayKhach>& ds);
