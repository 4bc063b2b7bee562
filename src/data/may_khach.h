// The client registry: operations on cfg.Peers. The changing operations take
// cfg.mu themselves and save before they return; the KhongKhoa-style lookups
// (diaChiTiepTheo, timMayKhach) expect the caller to hold it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/cau_hinh.h"
#include "platform/loi.h"

// The lowest free address prefix.2 .. prefix.254, the prefix being the first
// three parts of DiaChiMC. Caller holds cfg.mu.
KetQua<std::string> diaChiTiepTheo();

// Adds an enabled client with the next address, a fresh key pair and id, and
// the expiry date when one is given. Name and note are cleaned and checked by
// lamSachNhan (van_ban.h); an empty name is "thieu ten". Returns a copy of it.
// Takes cfg.mu.
KetQua<MayKhach> themMayKhach(const std::string& ten, const std::string& ghiChu,
                              const std::optional<ThoiDiem>& hetHan = std::nullopt);

// The first client with this id, or nullptr. Caller holds cfg.mu and uses
// the pointer only while it still holds it.
MayKhach* timMayKhach(const std::string& id);

// Sets the enabled flag and saves. Takes cfg.mu. Enabling a client whose
// expiry date has passed is refused: the date must move first.
Loi datBat(const std::string& id, bool bat);

// Removes every client with this id and saves (also when none matched).
Loi xoaMayKhach(const std::string& id);

// A copy of all clients sorted by their lower-case names. Takes cfg.mu for
// the copy only.
std::vector<MayKhach> danhSachSapXep();
