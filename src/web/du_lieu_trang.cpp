#include "web/du_lieu_trang.h"

#include <mutex>

namespace web {

DuLieuTrang duLieuCfg() {
  std::string diemCuoi, diaChiWeb, khoaCong, diaChiMC;
  int64_t congLang, mask;
  {
    std::lock_guard<std::mutex> khoa(cfg.mu);
    diemCuoi = cfg.DiemCuoi;
    diaChiWeb = cfg.DiaChiWeb;
    khoaCong = cfg.KhoaCongMC;
    diaChiMC = cfg.DiaChiMC;
    congLang = cfg.CongLang;
    mask = cfg.MaskMang;
  }
  DuLieuTrang d;
  d.set("DiemCuoi", diemCuoi);
  d.set("CongLang", std::to_string(congLang));
  d.set("DiaChiWeb", diaChiWeb);
  d.set("KhoaCongMC", khoaCong);
  d.set("DiaChiMC", diaChiMC);
  d.set("MaskMang", std::to_string(mask));
  return d;
}

DuLieuTrang duLieuMay(const MayKhach& m) {
  DuLieuTrang d;
  d.set("Id", m.Id);
  d.set("IdURL", maHoaThamSo(m.Id));
  d.set("Ten", m.Ten);
  d.set("GhiChu", m.GhiChu);
  d.set("DiaChiVPN", m.DiaChiVPN);
  d.set("Bat", m.Bat);
  return d;
}

std::string maHoaThamSo(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string ra;
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      ra.push_back(static_cast<char>(c));
    } else {
      ra += {'%', hex[c >> 4], hex[c & 15]};
    }
  }
  return ra;
}

}  // namespace web
