// The listen address and the limits' setting, read from their texts.
#include <cstdlib>
#include <sstream>

#include "may_chu/may_chu.h"

namespace web {

namespace {

// A decimal port from 1 to 65535, nothing else.
bool congHopLe(const std::string& cong) {
  if (cong.empty() || cong.size() > 5) return false;
  for (char c : cong) {
    if (c < '0' || c > '9') return false;
  }
  long so = std::strtol(cong.c_str(), nullptr, 10);
  return so >= 1 && so <= 65535;
}

// Digits only, below 10^12; -1 otherwise.
long long soDuong(const std::string& s) {
  if (s.empty() || s.size() > 12) return -1;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
  }
  return std::strtoll(s.c_str(), nullptr, 10);
}

}  // namespace

std::string diaChiHieuLuc(const std::string& diaChi) {
  return diaChi.empty() ? kDiaChiMacDinh : diaChi;
}

KetQua<DiaChiNghe> tachDiaChi(const std::string& vao) {
  KetQua<DiaChiNghe> kq;
  std::string diaChi = diaChiHieuLuc(vao);
  size_t hai = diaChi.rfind(':');
  if (hai == std::string::npos) {
    kq.loi = Loi("dia chi " + diaChi + " thieu cong");
    return kq;
  }
  std::string host = diaChi.substr(0, hai);
  if (!host.empty() && host.front() == '[') {
    if (host.back() != ']') {
      kq.loi = Loi("dia chi " + diaChi + " sai");
      return kq;
    }
    host = host.substr(1, host.size() - 2);
  } else if (host.find_first_of(":[]") != std::string::npos) {
    kq.loi = Loi("dia chi " + diaChi + " co qua nhieu dau hai cham");
    return kq;
  }
  std::string cong = diaChi.substr(hai + 1);
  if (!congHopLe(cong)) {
    kq.loi = Loi("dia chi " + diaChi + ": cong phai la so tu 1 den 65535");
    return kq;
  }
  kq.giaTri = {host, cong};
  return kq;
}

GioiHanMayChu thatChatGioiHan(GioiHanMayChu goc, const std::string& caiDat) {
  std::istringstream vao(caiDat);
  std::string muc;
  while (std::getline(vao, muc, ',')) {
    size_t bang = muc.find('=');
    if (bang == std::string::npos) continue;
    std::string ten = muc.substr(0, bang);
    long long so = soDuong(muc.substr(bang + 1));
    if (so <= 0) continue;
    auto ms = std::chrono::milliseconds(so);
    if (ten == "dau" && ms < goc.dauYeuCau) goc.dauYeuCau = ms;
    if (ten == "cho" && ms < goc.cho) goc.cho = ms;
    if (ten == "ghi" && ms < goc.ghi) goc.ghi = ms;
    if (ten == "ketnoi" && static_cast<size_t>(so) < goc.ketNoiToiDa) {
      goc.ketNoiToiDa = static_cast<size_t>(so);
    }
  }
  return goc;
}

}  // namespace web
