// The page and action handlers behind the protected routes, and the page set.
// Every handler gets the web application (trang/ung_dung_web.h), which holds
// the registry, WireGuard, the sessions and the pages.
#pragma once

#include <atomic>
#include <cstdint>
#include <kainjow/mustache.hpp>
#include <map>
#include <string>

#include "data/cau_hinh.h"
#include "may_chu/http.h"
#include "platform/loi.h"
#include "trang/mau_nhanh.h"
#include "wg/trang_thai.h"

namespace web {

class UngDungWeb;

// --- page set ---
using DuLieuTrang = kainjow::mustache::data;

// The five pages compiled into the program, parsed once before the server
// listens; afterwards only read, so requests may render concurrently.
class BoMau {
 public:
  // Parses the pages. Called once, before the set is shared.
  Loi nap();
  // Renders the named page ("login.html", ...) into w: 200, text/html. A page
  // name the set does not hold (or a set not yet parsed) gives 500.
  void hienTrang(TraLoi& w, const std::string& ten, const DuLieuTrang& duLieu) const;

 private:
  struct Trang {
    MauNhanh mau;
    // The size of this page's last rendering, a reservation for the next one
    // so that a large page is written without growing (copying) its buffer.
    mutable std::atomic<size_t> coLanTruoc{0};
  };
  std::map<std::string, Trang> trang_;  // parsed pages by name
};

// --- handlers ---
void xuLyBang(UngDungWeb& ud, const YeuCau& r, TraLoi& w);  // "/"
// The dashboard's own work after its one status command: rows, totals and
// the page. Holds the registry's lock for its copies only.
void veBang(UngDungWeb& ud, const YeuCau& r, const TrangThaiWG& tt, TraLoi& w);
void xuLyThem(UngDungWeb& ud, const YeuCau& r, TraLoi& w);              // "/them"
void xuLyBatTat(UngDungWeb& ud, const YeuCau& r, TraLoi& w, bool bat);  // "/bat", "/tat"
void xuLyXoa(UngDungWeb& ud, const YeuCau& r, TraLoi& w);               // "/xoa"
void xuLyHetHan(UngDungWeb& ud, const YeuCau& r, TraLoi& w);            // "/hethan"
void xuLyHanMuc(UngDungWeb& ud, const YeuCau& r, TraLoi& w);            // "/hanmuc"
void xuLySua(UngDungWeb& ud, const YeuCau& r, TraLoi& w);               // "/sua": name, note
void xuLyTaiFile(UngDungWeb& ud, const YeuCau& r, TraLoi& w);           // "/taifile"
void xuLyXem(UngDungWeb& ud, const YeuCau& r, TraLoi& w);               // "/xem"
void xuLyApDung(UngDungWeb& ud, const YeuCau& r, TraLoi& w);            // "/apdung"
void xuLyThietLap(UngDungWeb& ud, const YeuCau& r, TraLoi& w);          // "/thietlap"
void xuLyJs(const YeuCau& r, TraLoi& w);                                // "/js/": the page scripts
// "/taikhoan": the session's own account (second factor, password, sessions)
// and, for an administrator, the list of accounts and every session.
void xuLyTaiKhoan(UngDungWeb& ud, const YeuCau& r, TraLoi& w);
// "/taikhoan/sua": an administrator's changes to other accounts and their
// sessions.
void xuLySuaTaiKhoan(UngDungWeb& ud, const YeuCau& r, TraLoi& w);
// The history and the activity log (read only; trang/lich_su_trang.cpp,
// nhat_ky_trang.cpp, xuat_csv.cpp).
void xuLyLichSu(UngDungWeb& ud, const YeuCau& r, TraLoi& w);     // "/lichsu?id="
void xuLyLichSuCsv(UngDungWeb& ud, const YeuCau& r, TraLoi& w);  // "/lichsu.csv?id="
void xuLyNhatKy(UngDungWeb& ud, const YeuCau& r, TraLoi& w);     // "/nhatky?trang=&q="
void xuLyNhatKyCsv(UngDungWeb& ud, const YeuCau& r, TraLoi& w);  // "/nhatky.csv"

void xuLyTrangThaiJson(UngDungWeb& ud, const YeuCau& r, TraLoi& w);  // "/trangthai.json"

// A client's cells that change while the dashboard is open, from the status
// table tt at bayGio (Unix nanoseconds). coTT: the client is in the table.
struct OTrucTiep {
  bool coTT = false;
  bool online = false;  // a handshake younger than three minutes
  std::string batTay;   // docKhoangCach of the last handshake; "" without one
  std::string diemCuoi, nhan, gui;
  int64_t nhanByte = 0, guiByte = 0;
};
OTrucTiep oTrucTiep(const MayKhach& m, const TrangThaiWG& tt, int64_t bayGio);

// Relative time of an interval in nanoseconds: "%d giay truoc", ...
std::string docKhoangCach(int64_t d);

}  // namespace web
