#include "trang/cookie_thiet_bi.h"

#include <utility>

#include "data/mat_ma.h"

namespace web {
namespace {

constexpr size_t kDoDaiThietBi = 32;  // hex digits of 16 random bytes

}  // namespace

KetQua<std::string> CookieThietBi::napKhoa(platform::MoiTruong& mt, const std::string& duongDan) {
  KetQua<platform::NoiDungFile> doc = mt.docFile(duongDan);
  if (doc.loi) return {"", doc.loi};
  if (doc.giaTri.tonTai && doc.giaTri.bytes.size() == kDoDaiKhoa) return {doc.giaTri.bytes, Loi()};
  // Missing or damaged: a new key; the cookies signed with the old one simply
  // stop counting, and the next login gives a new one.
  std::string khoa(kDoDaiKhoa, '\0');
  byteNgauNhien(khoa.data(), khoa.size());
  std::string tam = duongDan + ".tmp";
  if (Loi loi = mt.ghiFile(tam, khoa, 0600, true)) return {"", loi};
  if (Loi loi = mt.doiTen(tam, duongDan)) return {"", loi};
  return {khoa, Loi()};
}

CookieThietBi::CookieThietBi(std::string khoa) : khoa_(std::move(khoa)) {}

std::string CookieThietBi::chuKy(const std::string& thietBi, const std::string& user) const {
  // The device id has a fixed length: the text cannot be read two ways.
  return maHex(hmacSha256(khoa_, "thiet-bi:" + thietBi + ":" + user));
}

std::string CookieThietBi::giaTri(const std::string& thietBi, const std::string& user) const {
  return thietBi + "." + chuKy(thietBi, user);
}

std::string CookieThietBi::taoGiaTri(const std::string& user) const {
  unsigned char b[kDoDaiThietBi / 2];
  byteNgauNhien(b, sizeof b);
  return giaTri(maHex(std::string(reinterpret_cast<char*>(b), sizeof b)), user);
}

std::optional<std::string> CookieThietBi::thietBi(const YeuCau& r, const std::string& user) const {
  std::optional<std::string> c = r.cookie(kTen);
  if (!c || c->size() <= kDoDaiThietBi || (*c)[kDoDaiThietBi] != '.') return std::nullopt;
  std::string id = c->substr(0, kDoDaiThietBi);
  if (!bangNhauDeuThoiGian(c->substr(kDoDaiThietBi + 1), chuKy(id, user))) return std::nullopt;
  return id;
}

std::string CookieThietBi::setCookie(const std::string& giaTri) {
  return std::string(kTen) + "=" + giaTri + "; Path=/; Max-Age=" + std::to_string(kTuoiGiay) +
         "; HttpOnly; SameSite=Strict";
}

}  // namespace web
