#include "trang/phien.h"

#include <chrono>
#include <iterator>

#include "data/mat_ma.h"
#include "may_chu/dia_chi_khach.h"
#include "may_chu/nguon_yeu_cau.h"
#include "trang/ung_dung_web.h"

namespace web {

XuLy canDangNhap(BoPhien& phien, XuLy h) {
  return [&phien, h = std::move(h)](const YeuCau& r, TraLoi& w) {
    if (phien.daDangNhap(r)) {
      h(r, w);
    } else {
      w.chuyenHuong(303, "/login");
    }
  };
}

void BoPhien::taoPhien(TraLoi& w) {
  unsigned char bytes[24];
  byteNgauNhien(bytes, sizeof bytes);
  std::string token = maHex(std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
  int64_t hetHan = mt_.donDieuNano() + kThoiHanPhienNs;
  {
    std::lock_guard<std::mutex> giu(mu_);
    phien_[token] = hetHan;
  }
  // Appended, not replaced: a handler may already have set other cookies.
  w.tieuDe.emplace_back("Set-Cookie", std::string(kTenCookiePhien) + "=" + token +
                                          "; Path=/; HttpOnly; SameSite=Lax");
}

bool BoPhien::daDangNhap(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  if (!token) return false;
  int64_t bayGio = mt_.donDieuNano();
  std::lock_guard<std::mutex> giu(mu_);
  auto it = phien_.find(*token);
  if (it != phien_.end() && bayGio <= it->second) return true;
  if (it != phien_.end()) phien_.erase(it);
  return false;
}

bool BoPhien::xoaPhien(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  if (!token) return false;
  std::lock_guard<std::mutex> giu(mu_);
  return phien_.erase(*token) != 0;
}

void BoPhien::xoaPhienKhac(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  std::lock_guard<std::mutex> giu(mu_);
  for (auto it = phien_.begin(); it != phien_.end();) {
    it = (token && it->first == *token) ? std::next(it) : phien_.erase(it);
  }
}

void BoPhien::xoaHet() {
  std::lock_guard<std::mutex> giu(mu_);
  phien_.clear();
}

size_t BoPhien::soPhien() {
  std::lock_guard<std::mutex> giu(mu_);
  return phien_.size();
}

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
