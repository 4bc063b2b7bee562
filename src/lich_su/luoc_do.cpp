#include "lich_su/luoc_do.h"

#include <string>

namespace lich_su {

namespace {

// Version 0 (a new file) to 1.
constexpr const char* kLenPhienBan1 = R"sql(
CREATE TABLE may(
  so INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  ten TEXT NOT NULL,
  da_xoa INTEGER NOT NULL DEFAULT 0,
  nhan_cuoi INTEGER,
  gui_cuoi INTEGER,
  thay_cuoi INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE gio(
  may INTEGER NOT NULL REFERENCES may(so) ON DELETE CASCADE,
  gio INTEGER NOT NULL,
  nhan INTEGER NOT NULL,
  gui INTEGER NOT NULL,
  PRIMARY KEY(may, gio)
) WITHOUT ROWID;
CREATE TABLE ngay(
  may INTEGER NOT NULL REFERENCES may(so) ON DELETE CASCADE,
  ngay INTEGER NOT NULL,
  nhan INTEGER NOT NULL,
  gui INTEGER NOT NULL,
  PRIMARY KEY(may, ngay)
) WITHOUT ROWID;
CREATE TABLE phien(
  so INTEGER PRIMARY KEY,
  may INTEGER NOT NULL REFERENCES may(so) ON DELETE CASCADE,
  bat_dau INTEGER NOT NULL,
  ket_thuc INTEGER NOT NULL,
  dang_mo INTEGER NOT NULL,
  diem_cuoi TEXT NOT NULL,
  nhan INTEGER NOT NULL,
  gui INTEGER NOT NULL
);
CREATE INDEX phien_theo_may ON phien(may, bat_dau);
CREATE TABLE su_kien(
  so INTEGER PRIMARY KEY,
  thoi_diem INTEGER NOT NULL,
  dia_chi TEXT NOT NULL,
  tai_khoan TEXT NOT NULL,
  viec TEXT NOT NULL,
  ten_may TEXT NOT NULL,
  id_may TEXT NOT NULL,
  ket_qua TEXT NOT NULL,
  loi INTEGER NOT NULL,
  chu_gap TEXT NOT NULL
);
CREATE INDEX su_kien_theo_luc ON su_kien(thoi_diem);
PRAGMA user_version = 1;
)sql";

// The tables and indexes of the present version, counted.
constexpr const char* kDemBang =
    "SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'index') AND name IN "
    "('may', 'gio', 'ngay', 'phien', 'su_kien', 'phien_theo_may', 'su_kien_theo_luc')";
constexpr int64_t kSoBang = 7;

// Each step takes the file from version i to i + 1.
constexpr const char* kCacBuoc[] = {kLenPhienBan1};
static_assert(sizeof(kCacBuoc) / sizeof(kCacBuoc[0]) == kPhienBanLuocDo, "one step per version");

}  // namespace

Loi chuanBiLuocDo(KetNoi& kn) {
  // Reading the version is the first read of the file: a file that is not a
  // database fails here.
  KetQua<int64_t> bd = kn.soDon("PRAGMA user_version");
  if (bd.loi) return bd.loi;
  if (bd.giaTri > kPhienBanLuocDo) {
    return Loi("lich su do ban moi hon ghi (phien ban " + std::to_string(bd.giaTri) + ")");
  }
  // Checked before anything is written, so that a damaged file is moved
  // aside as it was found.
  KetQua<std::string> kiem = kn.chuDon("PRAGMA quick_check");
  if (kiem.loi) return kiem.loi;
  if (kiem.giaTri != "ok") return loiHong("lich su hong: " + kiem.giaTri);
  if (bd.giaTri == kPhienBanLuocDo) {
    // A file of this version whose tables are not all there (one dropped by
    // hand) would fail every sample: damaged, as a file that fails the check.
    KetQua<int64_t> co = kn.soDon(kDemBang);
    if (co.loi) return co.loi;
    if (co.giaTri != kSoBang) return loiHong("lich su hong: thieu bang");
  }
  KetQua<std::string> cheDo = kn.chuDon("PRAGMA journal_mode=WAL");
  if (cheDo.loi) return cheDo.loi;
  if (Loi loi = kn.thucThi("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON")) return loi;
  if (bd.giaTri == kPhienBanLuocDo) return {};
  GiaoDich gd(kn);
  if (Loi loi = gd.batDau()) return loi;
  // Read again inside the transaction: another process may have upgraded it.
  KetQua<int64_t> v = kn.soDon("PRAGMA user_version");
  if (v.loi) return v.loi;
  for (int64_t i = v.giaTri; i < kPhienBanLuocDo; ++i) {
    if (Loi loi = kn.thucThi(kCacBuoc[i])) return loi;
  }
  return gd.xong();
}

}  // namespace lich_su
