#include "lich_su/ngay_dia_phuong.h"

#include "data/thoi_diem.h"

namespace lich_su {

namespace {

constexpr int64_t kGiayMotNgay = 86400;

int64_t chiaXuong(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The date and time of the clock reading u (seconds), as a calendar shows it.
platform::GioDiaPhuong gioCua(int64_t u) {
  int64_t soNgay = chiaXuong(u, kGiayMotNgay);
  int64_t giay = u - soNgay * kGiayMotNgay;
  int64_t nam = 0;
  platform::GioDiaPhuong g;
  ngayThangTuEpoch(soNgay, nam, g.thang, g.ngay);
  g.nam = static_cast<int>(nam);
  g.gio = static_cast<int>(giay / 3600);
  g.phut = static_cast<int>(giay / 60 % 60);
  g.giay = static_cast<int>(giay % 60);
  return g;
}

// The zone's offset at the instant t: first guessed from t read as local,
// then taken at the local time that guess gives.
int32_t lechTai(platform::MoiTruong& mt, int64_t t) {
  int32_t doan = mt.lechGiayTai(gioCua(t));
  return mt.lechGiayTai(gioCua(t + doan));
}

}  // namespace

int64_t dauNgay(platform::MoiTruong& mt, int64_t t) {
  int64_t ngayDP = chiaXuong(t + lechTai(mt, t), kGiayMotNgay) * kGiayMotNgay;
  return ngayDP - mt.lechGiayTai(gioCua(ngayDP));
}

int64_t dauNgaySau(platform::MoiTruong& mt, int64_t t) {
  // 36 hours after a midnight lie in the next day however long a day is.
  return dauNgay(mt, dauNgay(mt, t) + 36 * 3600);
}

}  // namespace lich_su
