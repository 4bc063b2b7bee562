// Which clients the dashboard's view selects (trang/che_do_xem.h), in the
// view's order, with the counts and traffic totals over all of them: the
// page shows one slice of the selection, its header the whole of it.
#pragma once

#include <cstdint>
#include <vector>

#include "data/cau_hinh.h"
#include "data/danh_sach_chung.h"
#include "trang/che_do_xem.h"
#include "wg/trang_thai.h"

namespace web {

// Nanoseconds in a second, and the age under which a handshake is online.
inline constexpr int64_t kGiay = 1000000000;
inline constexpr int64_t kTrucTuyen = 180 * kGiay;

// Now minus a handshake given in Unix seconds (> 0), in nanoseconds. A time
// too far ahead for 64 bits of nanoseconds saturates instead of wrapping.
int64_t khoangCachTu(int64_t batTayGiay, int64_t bayGioNano);
// a + b for traffic counters, which are never negative: held at the largest
// value instead of wrapping.
int64_t congLuuLuong(int64_t a, int64_t b);

// One selected client. The pointers point into the list and the status
// table given to chonMay and live as long as they do.
struct MayDaChon {
  const MayKhach* may = nullptr;
  const TrangThaiPeer* tt = nullptr;  // none when the dump does not list it
  bool coBatTay = false;              // the dump has a handshake for it
  int64_t khoangCach = 0;             // now minus that handshake, when there is one
  bool online = false;                // handshake younger than kTrucTuyen
  bool hetHanKhoa = false;            // locked, its expiry date passed
};

struct LuaChonBang {
  std::vector<MayDaChon> may;
  int64_t soTrucTuyen = 0;  // enabled and online, as the page shows them
  int64_t soKhoa = 0;       // locked (by hand or by expiry)
  int64_t tongNhan = 0, tongGui = 0;
};

// ds in name order (danhSachSapXep); bayGio in Unix nanoseconds. The first
// folds each client's search text on the call; the second reads the shared
// list's, folded once per change of the registry.
LuaChonBang chonMay(const std::vector<MayKhach>& ds, const TrangThaiWG& tt, int64_t bayGio,
                    const CheDoXem& v);
LuaChonBang chonMay(const DanhSachChung& ds, const TrangThaiWG& tt, int64_t bayGio,
                    const CheDoXem& v);

// The rows of page v.trang (clamped to 1..soTrang) of a selection of n
// rows, kSoDongMoiTrang a page: [dau, cuoi).
inline constexpr int64_t kSoDongMoiTrang = 253;
struct TrangBang {
  int64_t trang = 1, soTrang = 1, dau = 0, cuoi = 0;
};
TrangBang chiaTrang(int64_t n, int64_t trang);

}  // namespace web
