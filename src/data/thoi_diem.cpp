/*
 * Turns moments between RFC 3339 text, calendar fields and day counts. Writing first clamps year
 * and offset, then sets digits by hand, or goes through printf when another field does not fit its
 * width. Reading walks the text with one shared index and checks the ranges only after the whole
 * shape has matched. The Unix time is built on the day count.
 */
#include "data/thoi_diem.h"

#include <cstdio>

namespace {

bool laNamNhuan(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, since it indexes the table; docRfc3339 tests the month before it calls this.
int soNgayTrongThang(int y, int m) {
  static const int ngay[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && laNamNhuan(y) ? 29 : ngay[m - 1];
}

// Reads exactly n digits at s[i].
bool docSo(const std::string& s, size_t& i, size_t n, int& ra) {
  // A failed read leaves i where it was, but ra may already hold some of the digits.
  if (i + n > s.size()) return false;
  ra = 0;
  for (size_t k = 0; k < n; ++k) {
    char c = s[i + k];
    if (c < '0' || c > '9') return false;
    ra = ra * 10 + (c - '0');
  }
  i += n;
  return true;
}

bool docKyTu(const std::string& s, size_t& i, char c) {
  if (i >= s.size() || s[i] != c) return false;
  ++i;
  return true;
}

// t within what the text holds (see rfc3339).
ThoiDiem trongKhoangVanBan(ThoiDiem t) {
  // 23:59 is 86340 seconds. The offset is clamped apart from the year, so year 10000 at +07:00
  // becomes 9999-12-31T23:59:59.999999999+07:00.
  constexpr int32_t kLechToiDa = 23 * 3600 + 59 * 60;
  if (t.lechGiay > kLechToiDa) t.lechGiay = kLechToiDa;
  if (t.lechGiay < -kLechToiDa) t.lechGiay = -kLechToiDa;
  if (t.nam > ThoiDiem::kNamToiDa) {
    t.nam = ThoiDiem::kNamToiDa, t.thang = 12, t.ngay = 31;
    t.gio = 23, t.phut = 59, t.giay = 59, t.nano = 999999999;
  } else if (t.nam < 0) {
    t.nam = 0, t.thang = 1, t.ngay = 1, t.gio = 0, t.phut = 0, t.giay = 0, t.nano = 0;
  }
  return t;
}

// The text of a t whose fields may lie outside their digits (a value built
// by hand rather than read or taken from the clock), as printf writes them.
std::string rfc3339TheoPrintf(const ThoiDiem& t) {
  char buf[96];
  // The widths are minimums: a month of 123 takes three digits and a negative one keeps its sign,
  // so nothing is cut off.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.nam, t.thang, t.ngay, t.gio,
                t.phut, t.giay);
  std::string s = buf;
  if (t.nano != 0) {
    std::snprintf(buf, sizeof buf, ".%09d", static_cast<int>(t.nano));
    std::string phan = buf;
    while (phan.back() == '0') phan.pop_back();
    s += phan;
  }
  if (t.lechGiay == 0) return s + "Z";
  int lech = t.lechGiay < 0 ? -t.lechGiay : t.lechGiay;
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", t.lechGiay < 0 ? '-' : '+', lech / 3600,
                lech / 60 % 60);
  return s + buf;
}

}  // namespace

int64_t ngayTuEpoch(int64_t nam, int thang, int ngay) {
  // Years are counted from March, which puts the leap day at the end. 1970-01-01 gives y 1969, era
  // 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 is 719468, so the result is 0.
  const int64_t y = nam - (thang <= 2);
  // Division truncates toward zero, so negative years are shifted to round down: y = -1 gives era
  // -1 and yoe 399, never a negative yoe.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (thang + (thang > 2 ? -3 : 9)) + 2) / 5 + ngay - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void ngayThangTuEpoch(int64_t soNgay, int64_t& nam, int& thang, int& ngay) {
  const int64_t z = soNgay + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out leap days before dividing by 365. On the last day of an era, doe
  // 146096, they give 146096 - 100 + 4 - 1 = 145999 and so year 399; without the last term it
  // would be 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March as 0. doy 306 gives mp 10 and day 1, that is 1 January, and the
  // year then goes up by one.
  const int64_t mp = (5 * doy + 2) / 153;
  ngay = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  thang = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  nam = yoe + era * 400 + (thang <= 2);
}

ThoiDiem ThoiDiem::tuGio(const platform::GioDiaPhuong& g) {
  ThoiDiem t;
  t.nam = g.nam, t.thang = g.thang, t.ngay = g.ngay;
  t.gio = g.gio, t.phut = g.phut, t.giay = g.giay;
  t.nano = g.nano, t.lechGiay = g.lechGiay;
  return t;
}

std::string ThoiDiem::rfc3339() const {
  const ThoiDiem t = trongKhoangVanBan(*this);
  auto trong = [](int v, int toiDa) { return v >= 0 && v <= toiDa; };
  // so() writes a fixed number of digits and would garble a negative or wider value, so such
  // fields go to printf.
  if (!trong(t.thang, 99) || !trong(t.ngay, 99) || !trong(t.gio, 99) || !trong(t.phut, 99) ||
      !trong(t.giay, 99) || !trong(t.nano, 999999999)) {
    return rfc3339TheoPrintf(t);
  }
  // Digits written by hand: every client's dates are written on every save.
  char buf[40];
  // The longest text is 35 characters: 19 for date and time, 10 for the fraction, 6 for the
  // offset.
  char* p = buf;
  auto so = [&p](int v, int chuSo) {
    // Filled from the right, which gives the leading zeros: 7 in two digits is "07".
    for (int i = chuSo - 1; i >= 0; --i, v /= 10) p[i] = static_cast<char>('0' + v % 10);
    p += chuSo;
  };
  so(t.nam, 4);
  *p++ = '-';
  so(t.thang, 2);
  *p++ = '-';
  so(t.ngay, 2);
  *p++ = 'T';
  so(t.gio, 2);
  *p++ = ':';
  so(t.phut, 2);
  *p++ = ':';
  so(t.giay, 2);
  if (t.nano != 0) {
    *p++ = '.';
    // 250000000 is written in full and then cut back to ".25". As nano is not zero, the cut stops
    // at a digit before it can reach the dot.
    so(static_cast<int>(t.nano), 9);
    while (p[-1] == '0') --p;
  }
  if (t.lechGiay == 0) {
    *p++ = 'Z';
  } else {
    int lech = t.lechGiay < 0 ? -t.lechGiay : t.lechGiay;
    *p++ = t.lechGiay < 0 ? '-' : '+';
    so(lech / 3600, 2);
    *p++ = ':';
    so(lech / 60 % 60, 2);
  }
  return std::string(buf, p);
}

KetQua<ThoiDiem> ThoiDiem::docRfc3339(const std::string& s) {
  ThoiDiem t;
  size_t i = 0;
  // The chain stops at the first mismatch; each successful step has moved i past what it read.
  bool khop = docSo(s, i, 4, t.nam) && docKyTu(s, i, '-') && docSo(s, i, 2, t.thang) &&
              docKyTu(s, i, '-') && docSo(s, i, 2, t.ngay) && docKyTu(s, i, 'T') &&
              docSo(s, i, 2, t.gio) && docKyTu(s, i, ':') && docSo(s, i, 2, t.phut) &&
              docKyTu(s, i, ':') && docSo(s, i, 2, t.giay);
  if (khop && i < s.size() && s[i] == '.') {
    ++i;
    size_t batDau = i;
    int32_t nano = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      // Digits after the ninth are passed over, not rounded, which also keeps nano within 32 bits.
      if (i - batDau < 9) nano = nano * 10 + (s[i] - '0');
    }
    // Scales a short fraction up to nanoseconds: ".25" reads as 25 and seven more zeros make it
    // 250000000.
    for (size_t k = i - batDau; k < 9; ++k) nano *= 10;
    t.nano = nano;
    // A dot without a digit after it is refused.
    khop = i > batDau;
  }
  if (khop && i < s.size() && s[i] == 'Z') {
    ++i;
  } else if (khop && i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int dau = s[i] == '-' ? -1 : 1;
    int hh = 0, mm = 0;
    ++i;
    khop = docSo(s, i, 2, hh) && docKyTu(s, i, ':') && docSo(s, i, 2, mm) && hh < 24 && mm < 60;
    // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
    t.lechGiay = dau * (hh * 3600 + mm * 60);
  } else {
    khop = false;
  }
  khop = khop && i == s.size();
  if (khop) {
    // The month is checked before soNgayTrongThang uses it. A leap second, written as 60, is
    // refused.
    khop = t.thang >= 1 && t.thang <= 12 && t.ngay >= 1 &&
           t.ngay <= soNgayTrongThang(t.nam, t.thang) && t.gio < 24 && t.phut < 60 && t.giay < 60;
  }
  if (!khop) return {ThoiDiem(), Loi("thoi gian \"" + s + "\" khong dung dang RFC 3339")};
  return {t, Loi()};
}

int64_t ThoiDiem::unixGiay() const {
  // The fields are local time, so the offset is taken off: 07:00 at +07:00 on 1970-01-01 gives
  // 25200 - 25200 = 0. The fraction is dropped.
  return ngayTuEpoch(nam, thang, ngay) * 86400 + gio * 3600 + phut * 60 + giay - lechGiay;
}

// Compares what is stored, not the instant: 07:00+07:00 and 00:00Z are the same moment but not
// equal.
bool ThoiDiem::operator==(const ThoiDiem& o) const {
  return nam == o.nam && thang == o.thang && ngay == o.ngay && gio == o.gio && phut == o.phut &&
         giay == o.giay && nano == o.nano && lechGiay == o.lechGiay;
}
