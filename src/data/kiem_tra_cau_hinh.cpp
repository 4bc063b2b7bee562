#include "data/kiem_tra_cau_hinh.h"

#include "data/kiem_tra_dia_chi.h"
#include "data/tai_khoan.h"
#include "platform/ten_thiet_bi.h"
#include "platform/url.h"

namespace {

bool laKyTuTenTunnel(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '=' || c == '+' || c == '.' || c == '-';
}

// WireGuard for Windows takes COM0 and LPT0 as tunnel names and refuses the
// other device names: a name it takes is never refused here.
bool laTenThietBiTunnel(const std::string& ten) {
  if (!platform::laTenThietBi(ten)) return false;
  std::string goc = platform::thuongAscii(ten.substr(0, ten.find('.')));
  return goc != "com0" && goc != "lpt0";
}

}  // namespace

bool laTenTunnelHopLe(const std::string& ten) {
  if (ten.empty() || ten.size() > 32 || laTenThietBiTunnel(ten)) return false;
  for (char c : ten) {
    if (!laKyTuTenTunnel(c)) return false;
  }
  return true;
}

Loi kiemTraCauHinh(const CauHinh& ch) {
  if (!laTenTunnelHopLe(ch.TenTunnel)) {
    return Loi(
        "truong \"ten_tunnel\" can 1-32 ky tu a-z A-Z 0-9 _ = + . - va khong phai ten thiet bi "
        "(CON, NUL, COM1...)");
  }
  if (ch.MaskMang < 8 || ch.MaskMang > 30) {
    return Loi("truong \"mask_mang\" can tu 8 den 30, gap " + std::to_string(ch.MaskMang));
  }
  // WireGuard refuses a port above the range, and 0 would give a random one
  // that no client's endpoint names.
  if (ch.CongLang < 1 || ch.CongLang > 65535) {
    return Loi("truong \"cong_lang\" can tu 1 den 65535, gap " + std::to_string(ch.CongLang));
  }
  // The server's and every client's VPN address derive from it. The text is
  // not repeated: it may hold anything.
  if (!laIPv4(ch.DiaChiMC)) return Loi("truong \"dia_chi_mc\" can dia chi IPv4 (vd 10.0.0.1)");
  // Every hash and salt we write is filled: an empty one is a damaged
  // file, against which no password would be accepted.
  if (ch.AdminHash.empty()) return Loi("truong \"admin_hash\" rong");
  if (ch.AdminSalt.empty()) return Loi("truong \"admin_salt\" rong");
  return kiemTraTaiKhoan(ch);
}
