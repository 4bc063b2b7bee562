/*
 * Turns the server's settings and single clients into the named values the page templates read,
 * with numbers passed as text.
 */
#include "web/du_lieu_trang.h"

#include <mutex>

#include "platform/url.h"

namespace web {

DuLieuTrang duLieuCfg() {
  std::string diemCuoi, diaChiWeb, khoaCong, diaChiMC;
  int64_t congLang, mask;
  {
    // All six fields are copied under one lock, so a page never mixes old and new settings; the
    // page data is built after its release.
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
  // The encoded form is for links; Id keeps the raw value.
  d.set("IdURL", maHoaThamSo(m.Id));
  d.set("Ten", m.Ten);
  d.set("GhiChu", m.GhiChu);
  d.set("DiaChiVPN", m.DiaChiVPN);
  d.set("Bat", m.Bat);
  return d;
}

std::string maHoaThamSo(const std::string& s) { return platform::maHoaPhanTram(s, "-._~"); }

}  // namespace web
