#include "web/thong_bao.h"

#include <optional>

#include "data/mat_ma.h"
#include "web/phien.h"

namespace web {
namespace {

// The session token is the key: a secret of this browser and the server.
std::string kyTen(const std::optional<std::string>& token, const std::string& thongBao) {
  return maHex(hmacSha256(token.value_or(""), "thong-bao:" + thongBao));
}

}  // namespace

std::string duongDanThongBao(const YeuCau& r, const std::string& thongBao) {
  return "/?tb=" + maHoaTruyVan(thongBao) + "&ky=" + kyTen(r.cookie(kTenCookiePhien), thongBao);
}

std::string docThongBao(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  std::string thongBao = r.giaTriQuery("tb");
  if (!token || token->empty() || thongBao.empty()) return "";
  if (!bangNhauDeuThoiGian(r.giaTriQuery("ky"), kyTen(token, thongBao))) return "";
  return thongBao;
}

}  // namespace web
