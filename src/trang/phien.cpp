/*
 * Keeps the login sessions in a map keyed by token and decides for each request whether its cookie
 * names a live one. A login goes through taoPhien, which makes the token, stores the session
 * through nhanPhien and then adds the cookie; later requests reach taiKhoanCua, often by way of
 * canDangNhap. No timer clears ended sessions: they go when their token is next presented, when
 * danhSach runs, or with the other deletions. mu_ guards each access to the map, and work that
 * does not need the map stays outside it.
 */
#include "trang/phien.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "data/mat_ma.h"
#include "may_chu/dia_chi_khach.h"
#include "may_chu/nguon_yeu_cau.h"
#include "trang/ung_dung_web.h"

namespace web {

namespace {

// A digest, so that a page can name a session without holding its token.
std::string idToken(const std::string& token) { return maHex(sha256(token)).substr(0, 16); }

}  // namespace

// The handler holds phien by reference, so phien must outlive it. The check also counts as a use
// and restarts the idle time.
XuLy canDangNhap(BoPhien& phien, XuLy h) {
  return [&phien, h = std::move(h)](const YeuCau& r, TraLoi& w) {
    if (phien.daDangNhap(r)) {
      h(r, w);
    } else {
      w.chuyenHuong(303, "/login");
    }
  };
}

void BoPhien::nhanPhien(const std::string& token, const std::string& taiKhoan,
                        const std::string& diaChi) {
  Muc m;
  m.id = idToken(token);
  m.taiKhoan = taiKhoan;
  m.diaChi = diaChi;
  // The wall clock is for display only; both limits use the monotonic clock, so setting the system
  // time neither ends nor prolongs a session.
  m.batDauUnixNs = mt_.unixNanoBayGio();
  m.lanCuoi = mt_.donDieuNano();
  m.hetHan = m.lanCuoi + kThoiHanPhienNs;
  std::lock_guard<std::mutex> giu(mu_);
  // A token already in the map has its session replaced.
  phien_[token] = std::move(m);
}

void BoPhien::taoPhien(TraLoi& w, const std::string& taiKhoan, const std::string& diaChi) {
  unsigned char bytes[24];
  byteNgauNhien(bytes, sizeof bytes);
  // 24 random bytes become 48 hex digits. The length is passed because the bytes may contain
  // zeros.
  std::string token = maHex(std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
  nhanPhien(token, taiKhoan, diaChi);
  // Appended, not replaced: a handler may already have set other cookies.
  w.tieuDe.emplace_back("Set-Cookie", std::string(kTenCookiePhien) + "=" + token +
                                          "; Path=/; HttpOnly; SameSite=Lax");
}

// A session found is tested before lanCuoi is touched; the other way round, an idle one would be
// revived by the very request that should find it ended.
std::optional<std::string> BoPhien::taiKhoanCua(const YeuCau& r, bool hoatDong) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  if (!token) return std::nullopt;
  int64_t bayGio = mt_.donDieuNano();
  std::lock_guard<std::mutex> giu(mu_);
  auto it = phien_.find(*token);
  if (it == phien_.end()) return std::nullopt;
  if (!conSongKhongKhoa(it->second, bayGio)) {
    phien_.erase(it);
    return std::nullopt;
  }
  if (hoatDong) it->second.lanCuoi = bayGio;
  return it->second.taiKhoan;
}

// Computed from the cookie alone, with no lookup and no lock, so a result does not prove that the
// session exists.
std::string BoPhien::idCua(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  return token ? idToken(*token) : "";
}

bool BoPhien::xoaPhien(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  if (!token) return false;
  std::lock_guard<std::mutex> giu(mu_);
  return phien_.erase(*token) != 0;
}

void BoPhien::xoaPhienKhac(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  if (!token) return;
  std::lock_guard<std::mutex> giu(mu_);
  auto cua = phien_.find(*token);
  // A token that is not held names no account, so nothing is deleted.
  if (cua == phien_.end()) return;
  const std::string taiKhoan = cua->second.taiKhoan;
  for (auto it = phien_.begin(); it != phien_.end();) {
    bool xoa = it->first != *token && it->second.taiKhoan == taiKhoan;
    // erase returns the next entry; an erased iterator could not be advanced.
    it = xoa ? phien_.erase(it) : std::next(it);
  }
}

// The map is keyed by token, so an id needs a scan. A session of another account gives the same
// nullopt as an unknown id.
std::optional<std::string> BoPhien::xoaTheoId(const std::string& id,
                                              const std::optional<std::string>& taiKhoan) {
  std::lock_guard<std::mutex> giu(mu_);
  for (auto it = phien_.begin(); it != phien_.end(); ++it) {
    if (it->second.id != id) continue;
    if (taiKhoan && it->second.taiKhoan != *taiKhoan) return std::nullopt;
    // Copied before the erase destroys the entry.
    std::string cua = it->second.taiKhoan;
    phien_.erase(it);
    return cua;
  }
  return std::nullopt;
}

size_t BoPhien::xoaCuaTaiKhoan(const std::string& taiKhoan) {
  std::lock_guard<std::mutex> giu(mu_);
  size_t dem = 0;
  for (auto it = phien_.begin(); it != phien_.end();) {
    bool xoa = it->second.taiKhoan == taiKhoan;
    dem += xoa;
    it = xoa ? phien_.erase(it) : std::next(it);
  }
  return dem;
}

void BoPhien::xoaHet() {
  std::lock_guard<std::mutex> giu(mu_);
  phien_.clear();
}

std::vector<ThongTinPhien> BoPhien::danhSach(const std::optional<std::string>& taiKhoan) {
  int64_t bayGio = mt_.donDieuNano();
  std::vector<ThongTinPhien> ra;
  {
    std::lock_guard<std::mutex> giu(mu_);
    for (auto it = phien_.begin(); it != phien_.end();) {
      const Muc& m = it->second;
      // Ended sessions are deleted whichever account was asked for.
      if (!conSongKhongKhoa(m, bayGio)) {
        it = phien_.erase(it);
        continue;
      }
      if (!taiKhoan || m.taiKhoan == *taiKhoan) {
        ra.push_back({m.id, m.taiKhoan, m.diaChi, m.batDauUnixNs, bayGio - m.lanCuoi});
      }
      ++it;
    }
  }
  // The map is in token order, so the copies are sorted by login, after the lock is released.
  std::sort(ra.begin(), ra.end(), [](const ThongTinPhien& a, const ThongTinPhien& b) {
    return a.batDauUnixNs < b.batDauUnixNs;
  });
  return ra;
}

size_t BoPhien::soPhien() {
  std::lock_guard<std::mutex> giu(mu_);
  return phien_.size();
}

// A refused request leaves the session alone. Otherwise the redirect follows even when no session
// was held, but only one that really ended is logged.
void xuLyDangXuat(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (!tuTrangNayChac(r)) {
    w.trangThai = 403;
    w.datTieuDe("Content-Type", "text/plain; charset=utf-8");
    w.than = "403 Forbidden\n";
    return;
  }
  if (ud.phien().xoaPhien(r))
    ud.moiTruong().ghiNhatKy({"Dang xuat tu", chuanHoaDiaChi(r.diaChiKhach)});
  w.chuyenHuong(303, "/login");
}

}  // namespace web
