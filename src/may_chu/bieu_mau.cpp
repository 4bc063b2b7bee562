// Request bodies of HTML forms: URL-encoded and multipart/form-data. Beast
// parses HTTP but has no multipart reader, so the small subset that browsers
// send for forms is read here.
#include <string>

#include "may_chu/http.h"
#include "platform/url.h"

namespace web {
namespace {

std::string catTrang(const std::string& s) {
  size_t dau = s.find_first_not_of(" \t");
  if (dau == std::string::npos) return "";
  // The second search cannot fail, since a character other than a blank was just found.
  return s.substr(dau, s.find_last_not_of(" \t") - dau + 1);
}

// A header value "type; a=b; c=\"d\"": the type (lower case) and its
// parameters with lower-case names and unquoted values.
struct KieuVaThamSo {
  std::string kieu;
  CapGiaTri thamSo;
};

// Each round starts with i on a ';' and leaves it on the next one or on npos. For form-data;
// name="a;b" the quoted branch collects a;b and looks for the next ';' only from the closing
// quote, so the one inside does not split the value.
KieuVaThamSo tachThamSo(const std::string& giaTri) {
  KieuVaThamSo ra;
  size_t i = giaTri.find(';');
  ra.kieu = platform::thuongAscii(catTrang(giaTri.substr(0, i)));
  while (i != std::string::npos && i < giaTri.size()) {
    size_t dau = i + 1;
    size_t bang = giaTri.find('=', dau);
    // Text without a '=' after the last ';' adds no parameter, so a trailing ';' does no harm.
    if (bang == std::string::npos) break;
    std::string ten = platform::thuongAscii(catTrang(giaTri.substr(dau, bang - dau)));
    size_t j = bang + 1;
    while (j < giaTri.size() && (giaTri[j] == ' ' || giaTri[j] == '\t')) ++j;
    std::string v;
    if (j < giaTri.size() && giaTri[j] == '"') {
      for (++j; j < giaTri.size() && giaTri[j] != '"'; ++j) {
        // A backslash is dropped and the character after it taken as it is, so an escaped quote
        // does not end the value.
        if (giaTri[j] == '\\' && j + 1 < giaTri.size()) ++j;
        v.push_back(giaTri[j]);
      }
      i = giaTri.find(';', j);
    } else {
      i = giaTri.find(';', j);
      v = catTrang(giaTri.substr(j, i == std::string::npos ? std::string::npos : i - j));
    }
    ra.thamSo.emplace_back(std::move(ten), std::move(v));
  }
  return ra;
}

// The first of several equal names wins. The pointer leads into k and is valid only as long as k
// is.
const std::string* timThamSo(const KieuVaThamSo& k, const std::string& ten) {
  for (const auto& [t, v] : k.thamSo) {
    if (t == ten) return &v;
  }
  return nullptr;
}

// One part's header block: the Content-Disposition value, "" when missing.
std::string dongDisposition(const std::string& khoi) {
  size_t i = 0;
  while (i < khoi.size()) {
    size_t ket = khoi.find("\r\n", i);
    // The block is cut before its blank line, so its last header has no line break and ends with
    // the block.
    if (ket == std::string::npos) ket = khoi.size();
    std::string dong = khoi.substr(i, ket - i);
    size_t hai = dong.find(':');
    if (hai != std::string::npos &&
        platform::thuongAscii(catTrang(dong.substr(0, hai))) == "content-disposition") {
      return catTrang(dong.substr(hai + 1));
    }
    i = ket + 2;
  }
  return "";
}

// Appends the fields to ra as they are found, so after an error ra may already hold the earlier
// ones.
Loi phanTichMultipart(const std::string& ranhGioi, const std::string& than, CapGiaTri& ra) {
  // A missing boundary parameter arrives here as an empty string.
  if (ranhGioi.empty() || ranhGioi.size() > 70) return Loi("ranh gioi multipart sai");
  const std::string mo = "--" + ranhGioi;
  // The line break before a delimiter belongs to the delimiter: with boundary X, abc\r\n--X gives
  // the content abc.
  const std::string giua = "\r\n" + mo;
  // The first delimiter may follow a preamble, which is ignored.
  size_t i;
  if (than.compare(0, mo.size(), mo) == 0) {
    i = mo.size();
  } else {
    size_t p = than.find(giua);
    if (p == std::string::npos) return Loi("than multipart thieu ranh gioi");
    i = p + giua.size();
  }
  for (;;) {
    // At the top of each round i stands just past a delimiter, where "--" marks the last one;
    // whatever follows that is ignored.
    if (than.compare(i, 2, "--") == 0) return Loi();  // closing delimiter
    size_t hetDong = than.find("\r\n", i);
    if (hetDong == std::string::npos) return Loi("than multipart bi cat");
    size_t hetDau = than.find("\r\n\r\n", hetDong);
    std::string khoi;
    size_t batDauNoiDung;
    // Tested before hetDau is used: here the blank line follows the delimiter directly, and khoi
    // stays empty.
    if (than.compare(hetDong, 4, "\r\n\r\n") == 0) {
      batDauNoiDung = hetDong + 4;  // a part without headers
    } else if (hetDau == std::string::npos) {
      return Loi("than multipart bi cat");
    } else {
      khoi = than.substr(hetDong + 2, hetDau - hetDong - 2);
      batDauNoiDung = hetDau + 4;
    }
    size_t ketNoiDung = than.find(giua, batDauNoiDung);
    if (ketNoiDung == std::string::npos) return Loi("than multipart bi cat");
    KieuVaThamSo cd = tachThamSo(dongDisposition(khoi));
    const std::string* ten = timThamSo(cd, "name");
    // File uploads and parts without a name are skipped, but reading goes on with the next part.
    if (cd.kieu == "form-data" && ten && !timThamSo(cd, "filename")) {
      ra.emplace_back(*ten, than.substr(batDauNoiDung, ketNoiDung - batDauNoiDung));
    }
    i = ketNoiDung + giua.size();
  }
}

}  // namespace

// Adds to ra without clearing it. A body of any other type is no error and adds nothing.
Loi phanTichThan(const std::string& loaiNoiDung, const std::string& than, CapGiaTri& ra) {
  KieuVaThamSo k = tachThamSo(loaiNoiDung);
  if (k.kieu == "application/x-www-form-urlencoded") {
    for (auto& cap : phanTichTruyVan(than)) ra.push_back(std::move(cap));
    return Loi();
  }
  if (k.kieu == "multipart/form-data") {
    const std::string* ranhGioi = timThamSo(k, "boundary");
    return phanTichMultipart(ranhGioi ? *ranhGioi : "", than, ra);
  }
  return Loi();
}

}  // namespace web
