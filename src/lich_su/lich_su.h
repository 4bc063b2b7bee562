// The history of the tunnel as the pages, the quota check and the activity
// log see it: traffic per client and period, connection sessions, "last
// seen", and the administrators' actions as events. The database behind it
// (and the sampler that fills it) is one implementation; tests use a fake.
//
// Times are Unix seconds. Hours are whole UTC hours; days and months follow
// the server's local calendar (a day starts at local midnight), so callers
// pass local-midnight instants as the bounds of days and months.
//
// Every method may be called from any task at once. None throws; a failing
// read returns its error and the page says so, a failing write is logged by
// the implementation and never stops the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/loi.h"

namespace lich_su {

// Bytes received from a client and sent to it.
struct LuuLuong {
  int64_t nhan = 0;
  int64_t gui = 0;
};

// One bar of a chart: the hour or day that starts at batDau.
struct CotLuuLuong {
  int64_t batDau = 0;
  LuuLuong luuLuong;
};

// One connection session: from the first handshake after none for three
// minutes to three minutes after the last one.
struct PhienKetNoi {
  int64_t batDau = 0;
  int64_t ketThuc = 0;                // while dangMo: the last handshake seen so far
  bool dangMo = false;                // no end yet
  std::vector<std::string> diemCuoi;  // the endpoints it came from, in the order first seen
  LuuLuong luuLuong;
};

// One administrator's action, or the program's own (taiKhoan and diaChi
// empty: the expiry or quota sweep). Never holds a secret.
struct SuKien {
  int64_t thoiDiem = 0;
  std::string diaChi;    // the browser's address
  std::string taiKhoan;  // the account that acted
  std::string viec;      // what was done, as the activity log words it ("Khoa may khach")
  std::string tenMay;    // the client acted on; "" when none
  std::string idMay;
  std::string ketQua;  // the detail or the error's text; "" when none
  bool loi = false;    // the action failed
};

// One page of events, newest first, and how many the filter selects in all.
struct TrangSuKien {
  std::vector<SuKien> suKien;
  size_t tong = 0;
};

// What the history knows of a client's identity (also after its deletion).
struct MayTrongLichSu {
  std::string id;
  std::string ten;     // its name at the last sample that saw it
  bool daXoa = false;  // no longer in the registry
};

// What every dashboard load reads of the history, per client id.
struct SoLieuBang {
  // lanCuoiThay; never null.
  std::shared_ptr<const std::map<std::string, int64_t>> lanCuoi;
  // Traffic since the month's start, as tongTuDauThang (an entry may be
  // zero); never null. Shared with the history's own memory.
  std::shared_ptr<const std::map<std::string, LuuLuong>> thang;
  // Received plus sent (tongHaiChieu) of a client this month; nullopt when
  // it has had no traffic.
  std::optional<int64_t> thangCua(const std::string& id) const;
};

class LichSu {
 public:
  virtual ~LichSu() = default;

  // --- cheap: answered from memory, fit for every dashboard load ---
  // Traffic per client id since tu (the start of the current month), up to
  // the last sample. Clients without traffic are absent.
  virtual std::map<std::string, LuuLuong> tongTuDauThang(int64_t tu) = 0;
  // The last handshake ever seen per client id. Clients never seen are absent.
  virtual std::map<std::string, int64_t> lanCuoiThay() = 0;
  // Both of the above for the month that starts at tu, shared: never changed
  // once handed out, so a dashboard load copies nothing. This default builds
  // it on every call; an implementation may keep it until the next sample.
  virtual std::shared_ptr<const SoLieuBang> soLieuBang(int64_t tu);
  // A word for the dashboard when the history could not be opened or was
  // damaged and started anew ("" when all is well).
  virtual std::string canhBao() = 0;

  // --- reads from the database ---
  // One bar per hour (theoGio) or per local day (theoNgay) of one client in
  // [tu, den), oldest first, empty periods included as zero bars.
  virtual KetQua<std::vector<CotLuuLuong>> theoGio(const std::string& id, int64_t tu,
                                                   int64_t den) = 0;
  virtual KetQua<std::vector<CotLuuLuong>> theoNgay(const std::string& id, int64_t tu,
                                                    int64_t den) = 0;
  // Traffic of one client in [tu, den) (local-midnight bounds: a month).
  virtual KetQua<LuuLuong> tongKhoang(const std::string& id, int64_t tu, int64_t den) = 0;
  // The client's last soToiDa sessions, newest first, an open one included.
  virtual KetQua<std::vector<PhienKetNoi>> phienGanNhat(const std::string& id, size_t soToiDa) = 0;
  // The client as the history knows it; nullopt when it has no history.
  virtual KetQua<std::optional<MayTrongLichSu>> may(const std::string& id) = 0;
  // Events newest first whose texts contain loc (ignoring case and
  // diacritics; "" selects all), skipping boQua, at most soToiDa.
  virtual KetQua<TrangSuKien> suKien(const std::string& loc, size_t boQua, size_t soToiDa) = 0;

  // --- writes ---
  // Stores one event; quick (queued or one small insert).
  virtual void ghiSuKien(const SuKien& sk) = 0;
};

}  // namespace lich_su
