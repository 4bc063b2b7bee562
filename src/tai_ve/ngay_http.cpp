/*
 * Turns Unix seconds into HTTP date text and reads such text back. Writing splits the count into a
 * day number and the seconds within that day. Reading tries three layouts in turn into the same
 * variables, then puts whichever matched through one shared check.
 */
#include "tai_ve/ngay_http.h"

#include <cstdio>
#include <cstring>

#include "data/thoi_diem.h"

namespace web {
namespace {

const char* const kThu[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kThang[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int soThang(const char* ten) {
  for (int i = 0; i < 12; ++i) {
    if (std::strncmp(ten, kThang[i], 3) == 0 && ten[3] == '\0') return i + 1;
  }
  return 0;
}

}  // namespace

std::string ngayHttp(int64_t unixGiay) {
  // Rounds down, where plain division rounds toward zero: -1 gives day -1 and second 86399, which
  // prints as 23:59:59.
  int64_t ngay = unixGiay >= 0 ? unixGiay / 86400 : (unixGiay - 86399) / 86400;
  int64_t giay = unixGiay - ngay * 86400;
  int64_t y;
  int m, d;
  ngayThangTuEpoch(ngay, y, m, d);
  // The first remainder can be as low as -6, so 11 is added before the second: day 0 gives 4, day
  // -1 gives 3.
  int thu = static_cast<int>(((ngay % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04lld %02d:%02d:%02d GMT", kThu[thu], d,
                kThang[m - 1], static_cast<long long>(y), static_cast<int>(giay / 3600),
                static_cast<int>(giay / 60 % 60), static_cast<int>(giay % 60));
  return buf;
}

std::optional<int64_t> docNgayHttp(const std::string& s) {
  char thu[16] = {}, thang[4] = {}, gmt[4] = {};
  int d = 0, y = 0, h = 0, mi = 0, se = 0, n = 0;
  const char* c = s.c_str();
  bool tot = false;
  // %n is not counted in the result; it stores how far the match got, so leftover text fails the
  // size check below.
  if (std::sscanf(c, "%3s, %2d %3s %4d %2d:%2d:%2d %3s%n", thu, &d, thang, &y, &h, &mi, &se, gmt,
                  &n) == 8) {
    tot = true;  // Sun, 06 Nov 1994 08:49:37 GMT
  } else if (std::sscanf(c, "%15[A-Za-z], %2d-%3s-%2d %2d:%2d:%2d %3s%n", thu, &d, thang, &y, &h,
                         &mi, &se, gmt, &n) == 8) {
    y += y < 70 ? 2000 : 1900;  // Sunday, 06-Nov-94 08:49:37 GMT
    tot = true;
  } else if (std::sscanf(c, "%3s %3s %2d %2d:%2d:%2d %4d%n", thu, thang, &d, &h, &mi, &se, &y,
                         &n) == 7) {
    tot = true;  // Sun Nov  6 08:49:37 1994
    std::strcpy(gmt, "GMT");
  }
  int m = soThang(thang);
  // A leap second, 60, passes and counts as the first second of the next minute.
  if (!tot || static_cast<size_t>(n) != s.size() || std::strcmp(gmt, "GMT") != 0 || m == 0 ||
      d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) {
    return std::nullopt;
  }
  return ngayTuEpoch(y, m, d) * 86400 + h * 3600 + mi * 60 + se;
}

}  // namespace web
