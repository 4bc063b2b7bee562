// A request and its answer as the handlers see them, independent of the HTTP
// library. The server fills YeuCau (parsed form and query included) and sends
// TraLoi.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/loi.h"

namespace web {

using CapGiaTri = std::vector<std::pair<std::string, std::string>>;

struct YeuCau {
  std::string phuongThuc;   // the method exactly as sent ("POST", "post", ...)
  std::string duongDan;     // the path, percent-decoded
  std::string duongDanGoc;  // the path as sent (still escaped)
  std::string truyVan;      // the raw query, without '?'
  CapGiaTri tieuDe;         // headers in the order received
  CapGiaTri giaTriThan;     // form values of the body (urlencoded or multipart)
  CapGiaTri giaTriTruyVan;  // values of the query
  // The connection's two ends as the server's socket sees them: the client's
  // address, and the address and port of this machine that it reached.
  std::string diaChiKhach;
  std::string diaChiMay;
  uint16_t congMay = 0;

  // First value of a form field: body before query; "" when missing.
  std::string giaTriForm(const std::string& ten) const;
  // First value of a query parameter alone; "" when missing.
  std::string giaTriQuery(const std::string& ten) const;
  // Every value of a header, name compared without letter case.
  std::vector<std::string> tieuDeTen(const std::string& ten) const;
  // The first cookie of that name, among all Cookie headers, whose value is
  // well formed (surrounding quotes removed); nullopt when there is none.
  std::optional<std::string> cookie(const std::string& ten) const;
};

struct TraLoi {
  int trangThai = 200;
  CapGiaTri tieuDe;
  std::string than;
  // When set, the body is this file streamed from disk (the installer file
  // server); batDau/doDai select a byte range of it.
  std::string fileGui;
  int64_t batDau = 0;
  int64_t doDai = -1;

  void datTieuDe(const std::string& ten, const std::string& giaTri);
  // A redirect (303 for the handlers, 307 for the router) to this location.
  void chuyenHuong(int ma, const std::string& noiDen);
  // 404, text/plain; charset=utf-8, nosniff, "404 page not found\n".
  void khongThay();
  // 200, text/html; charset=utf-8.
  void trangHtml(std::string html);
};

using XuLy = std::function<void(const YeuCau&, TraLoi&)>;

// URL escaping helpers shared by the handlers and the server.
std::string maHoaTruyVan(const std::string& s);  // query component, space as '+'
std::string giaiMaPhanTram(const std::string& s, bool congLaCach, bool* hopLe = nullptr);
CapGiaTri phanTichTruyVan(const std::string& q);  // a=b&c=d, decoded
// A URL path escaped for a Location header or a link: '/' and the characters
// that need no escape in a path stay, every other byte becomes %XX.
std::string maHoaDuongDan(const std::string& duongDan);

// The values of a request body by its Content-Type:
// application/x-www-form-urlencoded or multipart/form-data (parts that carry
// a file name are not values and are left out). Another type gives no values.
// A malformed body is an error; values decoded before it are kept in ra.
Loi phanTichThan(const std::string& loaiNoiDung, const std::string& than, CapGiaTri& ra);

// Every cookie of Cookie header values, in order, malformed ones left out.
CapGiaTri phanTichCookie(const std::vector<std::string>& tieuDeCookie);

}  // namespace web
