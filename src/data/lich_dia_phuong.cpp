#include "data/lich_dia_phuong.h"

#include <cstdio>

namespace {

constexpr int64_t kGiayMoiNgay = 86400;

// The wall time of unixGiay + lechGiay, labelled with that offset.
ThoiDiem tuUnix(int64_t unixGiay, int32_t lechGiay) {
  int64_t s = unixGiay + lechGiay;
  int64_t ngay = s / kGiayMoiNgay;
  int64_t trongNgay = s % kGiayMoiNgay;
  if (trongNgay < 0) {
    trongNgay += kGiayMoiNgay;
    --ngay;
  }
  ThoiDiem t;
  int64_t nam = 0;
  ngayThangTuEpoch(ngay, nam, t.thang, t.ngay);
  t.nam = static_cast<int>(nam);
  t.gio = static_cast<int>(trongNgay / 3600);
  t.phut = static_cast<int>(trongNgay / 60 % 60);
  t.giay = static_cast<int>(trongNgay % 60);
  t.lechGiay = lechGiay;
  return t;
}

}  // namespace

ThoiDiem gioDiaPhuong(int64_t unixGiay, const LechMuiGio& lech) {
  // The zone is asked about a wall time: first the UTC one, then the wall
  // time that offset gives, which settles it (an offset changes by an hour or
  // so at most, at instants that are far apart).
  int32_t l = lech(tuUnix(unixGiay, 0));
  int32_t l2 = lech(tuUnix(unixGiay, l));
  return tuUnix(unixGiay, l2);
}

int64_t dauNgayDiaPhuong(int64_t nam, int thang, int ngay, const LechMuiGio& lech) {
  int64_t soNgay = ngayTuEpoch(nam, thang, 1) + (ngay - 1);
  ThoiDiem nuaDem = tuUnix(soNgay * kGiayMoiNgay, 0);
  return soNgay * kGiayMoiNgay - lech(nuaDem);
}

std::string ThangDiaPhuong::ten() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02d", static_cast<long long>(nam), thang);
  return buf;
}

namespace {

ThangDiaPhuong thang(int64_t nam, int th, const LechMuiGio& lech) {
  ThangDiaPhuong m;
  m.nam = nam;
  m.thang = th;
  m.dau = dauNgayDiaPhuong(nam, th, 1, lech);
  m.sau = th == 12 ? dauNgayDiaPhuong(nam + 1, 1, 1, lech) : dauNgayDiaPhuong(nam, th + 1, 1, lech);
  return m;
}

}  // namespace

ThangDiaPhuong thangChua(int64_t unixGiay, const LechMuiGio& lech) {
  ThoiDiem t = gioDiaPhuong(unixGiay, lech);
  return thang(t.nam, t.thang, lech);
}

ThangDiaPhuong thangTruoc(const ThangDiaPhuong& m, const LechMuiGio& lech) {
  return m.thang == 1 ? thang(m.nam - 1, 12, lech) : thang(m.nam, m.thang - 1, lech);
}

ThangDiaPhuong thangChuaNano(int64_t unixNano, const LechMuiGio& lech) {
  int64_t giay = unixNano / 1000000000;
  if (unixNano % 1000000000 < 0) --giay;
  return thangChua(giay, lech);
}

ThangDiaPhuong thangNay(platform::MoiTruong& mt) {
  return thangChuaNano(mt.unixNanoBayGio(), lechMuiGioMay(mt));
}
