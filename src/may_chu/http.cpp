/*
 * Turns query, form and cookie text into lists of name and value pairs, looks values up in them,
 * and fills in the simple answers. The lists keep the order received and any repeated names, so a
 * single-value lookup takes the first match while tieuDeTen gathers them all. Cookies are not
 * stored in the request: each call of cookie() collects the Cookie headers through tieuDeTen and
 * parses them again.
 */
#include "may_chu/http.h"

#include <cstring>

#include "platform/url.h"

namespace web {
namespace {

const std::string* dauTien(const CapGiaTri& ds, const std::string& ten) {
  for (const auto& [k, v] : ds) {
    if (k == ten) return &v;
  }
  return nullptr;
}

int giaTriHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string YeuCau::giaTriForm(const std::string& ten) const {
  // The test is for presence, not for text: a field sent empty in the body still hides a query
  // value of the same name.
  if (const std::string* v = dauTien(giaTriThan, ten)) return *v;
  return giaTriQuery(ten);
}

std::string YeuCau::giaTriQuery(const std::string& ten) const {
  const std::string* v = dauTien(giaTriTruyVan, ten);
  return v ? *v : std::string();
}

std::vector<std::string> YeuCau::tieuDeTen(const std::string& ten) const {
  std::vector<std::string> ra;
  std::string t = platform::thuongAscii(ten);
  for (const auto& [k, v] : tieuDe) {
    if (platform::thuongAscii(k) == t) ra.push_back(v);
  }
  return ra;
}

void TraLoi::datTieuDe(const std::string& ten, const std::string& giaTri) {
  // An existing header keeps its place and its spelling and only its value changes, so the later
  // of two calls wins.
  for (auto& [k, v] : tieuDe) {
    if (platform::thuongAscii(k) == platform::thuongAscii(ten)) {
      v = giaTri;
      return;
    }
  }
  tieuDe.emplace_back(ten, giaTri);
}

void TraLoi::chuyenHuong(int ma, const std::string& noiDen) {
  // noiDen goes into the header as given, so the caller escapes it first, as the router does with
  // maHoaDuongDan.
  trangThai = ma;
  datTieuDe("Location", noiDen);
}

void TraLoi::khongThay() {
  trangThai = 404;
  datTieuDe("Content-Type", "text/plain; charset=utf-8");
  datTieuDe("X-Content-Type-Options", "nosniff");
  than = "404 page not found\n";
}

void TraLoi::trangHtml(std::string html) {
  trangThai = 200;
  datTieuDe("Content-Type", "text/html; charset=utf-8");
  than = std::move(html);
}

std::string maHoaTruyVan(const std::string& s) { return platform::maHoaPhanTram(s, "-._~", true); }

std::string giaiMaPhanTram(const std::string& s, bool congLaCach, bool* hopLe) {
  std::string ra;
  bool tot = true;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      // Both digits must lie inside the text. "%41" gives 4 * 16 + 1 = 65, the letter A; a final
      // "%4" is marked as bad, keeps its '%', and the 4 follows as an ordinary character.
      int a = i + 2 < s.size() ? giaTriHex(s[i + 1]) : -1;
      int b = i + 2 < s.size() ? giaTriHex(s[i + 2]) : -1;
      if (a >= 0 && b >= 0) {
        ra.push_back(static_cast<char>(a * 16 + b));
        i += 2;
        continue;
      }
      tot = false;
      ra.push_back('%');
    } else if (s[i] == '+' && congLaCach) {
      ra.push_back(' ');
    } else {
      ra.push_back(s[i]);
    }
  }
  if (hopLe) *hopLe = tot;
  return ra;
}

CapGiaTri phanTichTruyVan(const std::string& q) {
  CapGiaTri ra;
  size_t i = 0;
  // i may equal q.size(), after a trailing '&' or for an empty text; substr then gives an empty
  // piece, which is skipped, and i moves past the end.
  while (i <= q.size()) {
    size_t ket = q.find('&', i);
    if (ket == std::string::npos) ket = q.size();
    std::string cap = q.substr(i, ket - i);
    if (!cap.empty()) {
      // The pair is split before it is decoded, so an escaped %26 or %3D stays inside its name or
      // value. Only the first '=' splits: "a=b=c" is a with "b=c", and a bare "a" is a with an
      // empty value.
      size_t bang = cap.find('=');
      std::string k = cap.substr(0, bang);
      std::string v = bang == std::string::npos ? "" : cap.substr(bang + 1);
      bool tk = true, tv = true;
      std::string kd = giaiMaPhanTram(k, true, &tk);
      std::string vd = giaiMaPhanTram(v, true, &tv);
      // A pair that cannot be decoded is dropped, as if it were missing.
      if (tk && tv) ra.emplace_back(kd, vd);
    }
    i = ket + 1;
  }
  return ra;
}

}  // namespace web

namespace web {
namespace {

bool laKyTuToken(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero of its list, so a zero byte has to be ruled out first.
  return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// Cookie values as browsers send them: printable ASCII without '"', ';' and
// '\\' (blanks and commas are let through, as common servers do).
bool laKyTuGiaTriCookie(unsigned char c) {
  return c >= 0x20 && c < 0x7f && c != '"' && c != ';' && c != '\\';
}

std::string catKhoangTrang(const std::string& s) {
  size_t dau = s.find_first_not_of(" \t");
  if (dau == std::string::npos) return "";
  size_t cuoi = s.find_last_not_of(" \t");
  return s.substr(dau, cuoi - dau + 1);
}

}  // namespace

CapGiaTri phanTichCookie(const std::vector<std::string>& tieuDeCookie) {
  CapGiaTri ra;
  for (const std::string& dong : tieuDeCookie) {
    size_t i = 0;
    while (i <= dong.size()) {
      size_t ket = dong.find(';', i);
      if (ket == std::string::npos) ket = dong.size();
      std::string phan = catKhoangTrang(dong.substr(i, ket - i));
      // i moves on before the checks, because each continue below would otherwise read the same
      // piece forever.
      i = ket + 1;
      size_t bang = phan.find('=');
      if (phan.empty() || bang == std::string::npos || bang == 0) continue;
      std::string ten = phan.substr(0, bang);
      std::string giaTri = phan.substr(bang + 1);
      bool tenTot = true;
      for (unsigned char c : ten) tenTot = tenTot && laKyTuToken(c);
      if (!tenTot) continue;
      // The size test keeps a lone quote from counting as both the opening and the closing one; it
      // is then refused as a bad character.
      if (giaTri.size() > 1 && giaTri.front() == '"' && giaTri.back() == '"') {
        giaTri = giaTri.substr(1, giaTri.size() - 2);
      }
      bool giaTriTot = true;
      for (unsigned char c : giaTri) giaTriTot = giaTriTot && laKyTuGiaTriCookie(c);
      if (giaTriTot) ra.emplace_back(std::move(ten), std::move(giaTri));
    }
  }
  return ra;
}

std::optional<std::string> YeuCau::cookie(const std::string& ten) const {
  for (auto& [k, v] : phanTichCookie(tieuDeTen("Cookie"))) {
    if (k == ten) return v;
  }
  return std::nullopt;
}

// Takes the decoded path: '%' is not among the kept characters, so "%20" passed in would come out
// as "%2520". '?' is escaped too, which is why the router adds the query after this call.
std::string maHoaDuongDan(const std::string& duongDan) {
  return platform::maHoaPhanTram(duongDan, "-._~$&+,/:;=@");
}

}  // namespace web
