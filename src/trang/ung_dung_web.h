// The administration web application: the routes, the sessions, the login
// limiter and gate, the firewall rule's turns and the parsed pages, over the
// registry and WireGuard that main owns. The server course builds one for as
// long as it serves.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cai/tuong_lua.h"
#include "data/so_dang_ky.h"
#include "lich_su/lich_su.h"
#include "may_chu/dinh_tuyen.h"
#include "may_chu/may_chu.h"
#include "platform/loi.h"
#include "platform/moi_truong.h"
#include "trang/cua_dang_nhap.h"
#include "trang/cua_hep.h"
#include "trang/gioi_han_dang_nhap.h"
#include "trang/hai_buoc.h"
#include "trang/nhat_ky_viec.h"
#include "trang/phien.h"
#include "trang/theo_doi_mat_khau.h"
#include "trang/xu_ly.h"
#include "wg/ap_dung.h"

namespace web {

// What a route asks of a request: nothing (the login and logout routes), a
// session of any account, or a session of a kVaiTroQuanTri account.
enum class QuyenCan { Mo, ChiXem, QuanTri };
struct QuyenTuyen {
  const char* mau;  // the route's pattern
  QuyenCan can;
  // The page's own background refresh: not a use that keeps a session alive.
  bool tuDong = false;
};
// The role table's row of a route pattern; nullptr when it has none, and
// the route is then registered as QuyenCan::QuanTri.
const QuyenTuyen* quyenTuyen(const std::string& mau);

class UngDungWeb {
 public:
  // mt, so and wg outlive the application. mt's monotonic clock times the
  // sessions, the login limiter and the login gate, and takes the log lines.
  // Reads the device cookies' key from the data folder, making it on first
  // need. lichSu (not owned, outlives the application) is the history the
  // pages read and the actions are stored in; null: none.
  UngDungWeb(platform::MoiTruong& mt, SoDangKy& so, DieuKhienWG& wg,
             lich_su::LichSu* lichSu = nullptr);
  UngDungWeb(const UngDungWeb&) = delete;
  UngDungWeb& operator=(const UngDungWeb&) = delete;

  // Parses the pages; before the first request.
  Loi napMau() { return mau_.nap(); }
  // Answers one request through the routes. Any number of tasks at once.
  void phucVu(const YeuCau& r, TraLoi& w) const { dinhTuyen_.phucVu(r, w); }
  // The registered route patterns.
  std::vector<std::string> cacTuyen() const { return dinhTuyen_.cacMau(); }
  void hienTrang(TraLoi& w, const std::string& ten, const DuLieuTrang& duLieu) const {
    mau_.hienTrang(w, ten, duLieu);
  }

  platform::MoiTruong& moiTruong() { return mt_; }
  SoDangKy& so() { return so_; }
  DieuKhienWG& wg() { return wg_; }
  lich_su::LichSu* lichSu() { return lichSu_; }  // null: no history
  // The activity log for an action that r asked for: the account of its
  // session and the browser's address.
  NhatKyViec nhatKy(const YeuCau& r);
  // The account of the live session r carries; "" without one.
  std::string taiKhoan(const YeuCau& r) { return phien_.taiKhoanCua(r, false).value_or(""); }
  // Whether r's session is of a kVaiTroQuanTri account. The pages show what
  // leads to a change only then; the role table still guards the routes.
  bool laQuanTri(const YeuCau& r);
  BoPhien& phien() { return phien_; }
  BuocDaNhan& buocDaNhan() { return buocDaNhan_; }
  GioiHanDangNhap& gioiHan() { return gioiHan_; }
  TuongLuaTheoCong& tuongLua() { return tuongLua_; }
  TheoDoiMatKhau& theoDoiMatKhau() { return theoDoi_; }
  // The door of the pages built over every client (the dashboard, its
  // refresh): two at once on any machine. Each holds a few megabytes at ten
  // thousand clients and takes a few milliseconds, so a server with many
  // cores would only hold more memory for the same few administrators.
  CuaHep& cuaDanhSach() { return cuaDanhSach_; }

 private:
  // Registers h under mau behind the login check and the role that the
  // role table asks for that pattern.
  void dangKy(const std::string& mau, void (*h)(UngDungWeb&, const YeuCau&, TraLoi&));
  void dangKy(const std::string& mau, XuLy h);
  // A refused request of an account without the role: 403, the page that
  // says why, and a log line.
  void tuChoiVaiTro(const YeuCau& r, const std::string& taiKhoan, TraLoi& w);

  platform::MoiTruong& mt_;
  SoDangKy& so_;
  DieuKhienWG& wg_;
  lich_su::LichSu* lichSu_;
  BoPhien phien_;
  BuocDaNhan buocDaNhan_;    // the last TOTP step each account used
  GioiHanDangNhap gioiHan_;  // failed logins per address, user name and device
  CuaDangNhap cua_;          // the login route
  TheoDoiMatKhau theoDoi_;   // a password reset from the console ends the sessions
  TuongLuaTheoCong tuongLua_;
  static constexpr int kCuaDanhSach = 2;
  CuaHep cuaDanhSach_;
  BoMau mau_;
  BoDinhTuyen dinhTuyen_;  // built by the constructor, only read afterwards
};

}  // namespace web

// How the server runs. From a console an address that cannot be had ends it
// at once; under the service the address is tried again at thuLaiNghe until
// it can be had (the port may still be held by the previous instance's
// connections, or the address not yet be assigned at boot). When it still
// cannot be had after ngheThayTheSau, diaChiThayThe is listened on instead
// and logged, so the page can always be reached on the server itself; when
// that cannot be had either, both are tried on.
struct TuyChonWeb {
  web::GioiHanMayChu gioiHan;                   // the connections' deadlines and cap
  web::TinHieuDung* dung = nullptr;             // ends serving when fired
  std::chrono::milliseconds thuLaiNghe{0};      // 0: no second try
  std::chrono::milliseconds ngheThayTheSau{0};  // 0: the stored address only
  std::string diaChiThayThe = web::kDiaChiMacDinh;
  lich_su::LichSu* lichSu = nullptr;  // the history, when there is one; not owned
};

// Builds the web application over mt, so and wg, parses the pages, prints "ZEK
// VPN chay tai http://" and the address it listens on (DiaChiWeb, or the
// default when that is empty), then listens and serves. Returns the error when
// the address is malformed or cannot be had, or when the pages cannot be
// parsed; an empty Loi once stopped by tuyChon.dung.
Loi batDauWeb(platform::MoiTruong& mt, SoDangKy& so, DieuKhienWG& wg,
              const TuyChonWeb& tuyChon = {});
