#include "trang/thong_bao.h"

#include <optional>
#include <vector>

#include "data/mat_ma.h"
#include "data/may_khach.h"
#include "platform/url.h"
#include "platform/utf8.h"
#include "trang/phien.h"

namespace web {
namespace {

// The session token is the key: a secret of this browser and the server.
// The query name is signed too, so a notice issued for one place of a page
// cannot be shown in another.
std::string kyTen(const std::optional<std::string>& token, const std::string& ten,
                  const std::string& thongBao) {
  // "tb" is signed without its name, any other name with it: "tb_luu" and "Loi" give
  // "thong-bao:tb_luu:Loi".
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

// The cookie's value: kind, id and text percent-encoded (so no ".", ";",
// "," or blank is left in them), then the signature, joined by ".".
char kyHieu(LoaiThongBao loai) {
  switch (loai) {
    case LoaiThongBao::ThanhCong:
      return 'x';
    case LoaiThongBao::CanhBao:
      return 'c';
    case LoaiThongBao::Loi:
      return 'd';
  }
  return 'x';
}

std::optional<LoaiThongBao> loaiTu(const std::string& s) {
  if (s == "x") return LoaiThongBao::ThanhCong;
  if (s == "c") return LoaiThongBao::CanhBao;
  if (s == "d") return LoaiThongBao::Loi;
  return std::nullopt;
}

std::string maHoa(const std::string& s) { return platform::maHoaPhanTram(s, "-_~"); }

// The prefix differs from the one in kyTen, so a signature from a URL does not fit a cookie.
std::string kyCookie(const std::string& token, const std::string& than) {
  return maHex(hmacSha256(token, "thong-bao-cookie:" + than));
}

// s cut to at most n bytes, never inside a character.
std::string catChu(const std::string& s, size_t n) {
  if (s.size() <= n) return s;
  size_t i = 0;
  while (i < s.size()) {
    char32_t c;
    size_t dai;
    platform::utf8::giaiMa(s, i, c, dai);
    // With n = 4, "aéé" (5 bytes) stops after 3, as the next "é" would end at 5. The "…" is added
    // on top of the n bytes.
    if (i + dai > n) break;
    i += dai;
  }
  return s.substr(0, i) + "…";
}

// Empty pieces are kept, so a cookie with an empty id still splits into four.
std::vector<std::string> tachCham(const std::string& s) {
  std::vector<std::string> ra;
  size_t i = 0;
  for (size_t j; (j = s.find('.', i)) != std::string::npos; i = j + 1)
    ra.push_back(s.substr(i, j - i));
  ra.push_back(s.substr(i));
  return ra;
}

std::string setCookie(const std::string& giaTri, int tuoi) {
  return std::string(kTenCookieThongBao) + "=" + giaTri +
         "; Path=/; Max-Age=" + std::to_string(tuoi) + "; HttpOnly; SameSite=Strict";
}

}  // namespace

void datThongBao(const YeuCau& r, TraLoi& w, const ThongBaoViec& tb) {
  // An id no client can have (a refused request's, as it was sent) marks no
  // row: it is left out rather than carried into the cookie.
  const std::string& id = tb.id.size() <= kDoDaiIdToiDa ? tb.id : std::string();
  std::string than = std::string(1, kyHieu(tb.loai)) + "." + maHoa(id) + "." +
                     maHoa(catChu(tb.chu, kDoDaiThongBaoToiDa));
  std::string ky = kyCookie(r.cookie(kTenCookiePhien).value_or(""), than);
  w.tieuDe.emplace_back("Set-Cookie", setCookie(than + "." + ky, kTuoiCookieThongBao));
}

std::optional<ThongBaoViec> layThongBao(const YeuCau& r, TraLoi& w) {
  std::optional<std::string> giaTri = r.cookie(kTenCookieThongBao);
  if (!giaTri) return std::nullopt;
  // Cleared before any check, so a refused cookie goes away too. Max-Age=0 makes the browser drop
  // it.
  w.tieuDe.emplace_back("Set-Cookie", setCookie("", 0));
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  std::vector<std::string> phan = tachCham(*giaTri);
  // The count must be checked before phan[3] is read below.
  if (!token || token->empty() || phan.size() != 4) return std::nullopt;
  std::string than = phan[0] + "." + phan[1] + "." + phan[2];
  // The signature covers the encoded pieces, so it is checked before anything is decoded.
  if (!bangNhauDeuThoiGian(phan[3], kyCookie(*token, than))) return std::nullopt;
  std::optional<LoaiThongBao> loai = loaiTu(phan[0]);
  bool idTot = true, chuTot = true;
  ThongBaoViec tb;
  tb.id = giaiMaPhanTram(phan[1], false, &idTot);
  tb.chu = giaiMaPhanTram(phan[2], false, &chuTot);
  // An empty id is accepted, an empty text is not.
  if (!loai || !idTot || !chuTot || tb.chu.empty()) return std::nullopt;
  tb.loai = *loai;
  return tb;
}

std::string duongDanThongBao(const YeuCau& r, const std::string& thongBao) {
  const std::string chu = catChu(thongBao, kDoDaiThongBaoToiDa);
  return "/?tb=" + maHoaTruyVan(chu) + "&ky=" + kyTen(r.cookie(kTenCookiePhien), "tb", chu);
}

std::string docThongBao(const YeuCau& r) { return docCoKy(r, "tb", "ky"); }

std::string thamSoThongBao(const YeuCau& r, const std::string& ten, const std::string& thongBao) {
  const std::string chu = catChu(thongBao, kDoDaiThongBaoToiDa);
  return ten + "=" + maHoaTruyVan(chu) + "&ky_" + ten + "=" +
         kyTen(r.cookie(kTenCookiePhien), ten, chu);
}

std::string docThongBao(const YeuCau& r, const std::string& ten) {
  return docCoKy(r, ten, "ky_" + ten);
}

}  // namespace web
