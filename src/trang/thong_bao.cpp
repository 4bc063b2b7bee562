#include "trang/thong_bao.h"

#include <optional>

#include "data/mat_ma.h"
#include "trang/phien.h"

namespace web {
namespace {

// The session token is the key: a secret of this browser and the server.
// The query name is signed too, so a notice issued for one place of a page
// cannot be shown in another.
std::string kyTen(const std::optional<std::string>& token, const std::string& ten,
                  const std::string& thongBao) {
  std::string chuoi = ten == "tb" ? "thong-bao:" + thongBao : "thong-bao:" + ten + ":" + thongBao;
  return maHex(hmacSha256(token.value_or(""), chuoi));
}

std::string docCoKy(const YeuCau& r, const std::string& ten, const std::string& tenKy) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  std::string thongBao = r.giaTriQuery(ten);
  if (!token || token->empty() || thongBao.empty()) return "";
  if (!bangNhauDeuThoiGian(r.giaTriQuery(tenKy), kyTen(token, ten, thongBao))) return "";
  return thongBao;
}

}  // namespace

std::string duongDanThongBao(const YeuCau& r, const std::string& thongBao) {
  return "/?tb=" + maHoaTruyVan(thongBao) + "&ky=" +
         kyTen(r.cookie(kTenCookiePhien), "tb", thongBao);
}

std::string docThongBao(const YeuCau& r) { return docCoKy(r, "tb", "ky"); }

std::string thamSoThongBao(const YeuCau& r, const std::string& ten, const std::string& thongBao) {
  return ten + "=" + maHoaTruyVan(thongBao) + "&ky_" + ten + "=" +
         kyTen(r.cookie(kTenCookiePhien), ten, thongBao);
}

std::string docThongBao(const YeuCau& r, const std::string& ten) {
  return docCoKy(r, ten, "ky_" + ten);
}

}  // namespace web
