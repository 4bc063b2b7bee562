// The database's tables and their version (PRAGMA user_version), created and
// brought up to date by the program itself.
//
//   may      one row per client ever sampled: its id, name, deleted mark, the
//            counters of the last sample and the last handshake seen
//   gio      traffic per client and UTC hour (hour number = Unix seconds / 3600)
//   ngay     traffic per client and local day (its local midnight, Unix seconds)
//   phien    connection sessions
//   su_kien  administrators' actions, with a folded text for the filter
#pragma once

#include "lich_su/sqlite.h"
#include "platform/loi.h"

namespace lich_su {

// The version this program writes.
constexpr int kPhienBanLuocDo = 1;

// Sets the connection's modes (WAL, synchronous, foreign keys), then creates
// or upgrades the tables in one transaction. A file written by a newer
// program (a higher version) is an error and is left unchanged.
Loi chuanBiLuocDo(KetNoi& kn);

}  // namespace lich_su
