// What the history pages and their CSV files share: which client an id
// names, and times and durations as they show them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "lich_su/lich_su.h"
#include "platform/moi_truong.h"

namespace web {

class UngDungWeb;

// The client an id names: the registry's, or the history's for a client
// since deleted.
struct MayLichSu {
  bool co = false;  // neither knows the id: false
  std::string id;
  std::string ten;
  bool daXoa = false;
  std::string loi;  // the history could not be read ("" when it could)
};
MayLichSu timMayLichSu(UngDungWeb& ud, const std::string& id);

// An instant in the server's zone: "16/12/2026 19:43" (seconds when not zero).
std::string gioTrang(platform::MoiTruong& mt, int64_t unixGiay);
// The same for a spreadsheet: "2026-12-16 19:43:05".
std::string gioCsv(platform::MoiTruong& mt, int64_t unixGiay);

// A duration in whole units, the two largest: "2 ngày 3 giờ", "1 giờ 5
// phút", "4 phút 10 giây", "30 giây"; a negative one as "0 giây".
std::string docThoiLuong(int64_t giay);

// The history's figures for the dashboard's rows, read once per load.
struct LichSuBang {
  bool co = false;                                    // there is a history
  std::shared_ptr<const lich_su::SoLieuBang> soLieu;  // of the current local month; set when co
};
LichSuBang docLichSuBang(UngDungWeb& ud);

// A dashboard row's cells from the history (empty when it has nothing to
// say): lanCuoiThay, the relative time (docKhoangCach) of the last handshake
// the history saw, for a client neither online nor with a handshake in the
// live status; thangNay, this month's received plus sent bytes, for a client
// with traffic this month. bayGioNano is now.
struct OLichSu {
  std::string lanCuoiThay;
  std::string thangNay;
};
OLichSu oLichSu(const std::string& id, bool online, bool coBatTay, const LichSuBang& ls,
                int64_t bayGioNano);

}  // namespace web
