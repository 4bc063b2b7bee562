// The layout of rededo.json. nlohmann-json decodes and encodes; the few escapes
// the file needs beyond its output (< > & U+2028 U+2029) are added afterwards,
// which is safe because those characters can only stand inside strings.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "data/cau_hinh.h"
#include "platform/url.h"

using json = nlohmann::ordered_json;

namespace {

std::string thayTatCa(std::string s, const std::string& tu, const std::string& thanh) {
  for (size_t i = s.find(tu); i != std::string::npos; i = s.find(tu, i + thanh.size())) {
    s.replace(i, tu.size(), thanh);
  }
  return s;
}

json mayKhachJson(const MayKhach& m) {
  json j;
  j["id"] = m.Id;
  j["ten"] = m.Ten;
  j["ghi_chu"] = m.GhiChu;
  j["dia_chi_vpn"] = m.DiaChiVPN;
  j["khoa_rieng"] = m.KhoaRieng;
  j["khoa_cong"] = m.KhoaCong;
  j["bat"] = m.Bat;
  j["tao"] = m.Tao.rfc3339();
  return j;
}

// --- decoding ---------------------------------------------------------------

std::string tenKieu(const json& v) {
  switch (v.type()) {
    case json::value_t::string: return "chuoi";
    case json::value_t::boolean: return "dung/sai";
    case json::value_t::number_float: return "so thuc";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "so nguyen";
    case json::value_t::array: return "mang";
    case json::value_t::object: return "doi tuong";
    default: return "null";
  }
}

Loi saiKieu(const std::string& khoa, const std::string& can, const json& v) {
  return Loi("truong \"" + khoa + "\" can " + can + ", gap " + tenKieu(v));
}

// A null leaves the field as it is, like a missing member.
Loi docChuoi(const std::string& khoa, const json& v, std::string& ra) {
  if (v.is_null()) return Loi();
  if (!v.is_string()) return saiKieu(khoa, "chuoi", v);
  ra = v.get<std::string>();
  return Loi();
}

Loi docSoNguyen(const std::string& khoa, const json& v, int64_t& ra) {
  if (v.is_null()) return Loi();
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    ra = v.get<int64_t>();
    return Loi();
  }
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u <= static_cast<uint64_t>(INT64_MAX)) {
      ra = static_cast<int64_t>(u);
      return Loi();
    }
    return Loi("truong \"" + khoa + "\": so " + v.dump() + " vuot qua so nguyen 64 bit");
  }
  if (v.is_number_float()) {
    return Loi("truong \"" + khoa + "\": so " + v.dump() + " khong phai so nguyen 64 bit");
  }
  return saiKieu(khoa, "so nguyen", v);
}

Loi docBool(const std::string& khoa, const json& v, bool& ra) {
  if (v.is_null()) return Loi();
  if (!v.is_boolean()) return saiKieu(khoa, "dung/sai", v);
  ra = v.get<bool>();
  return Loi();
}

Loi docThoiDiem(const std::string& khoa, const json& v, ThoiDiem& ra) {
  if (v.is_null()) return Loi();
  if (!v.is_string()) return saiKieu(khoa, "chuoi thoi gian", v);
  KetQua<ThoiDiem> t = ThoiDiem::docRfc3339(v.get<std::string>());
  if (t.loi) return t.loi.boc("truong \"" + khoa + "\"");
  ra = t.giaTri;
  return Loi();
}

using BoDoc = std::function<Loi(const json&)>;

// Members match their keys without regard to letter case; unknown ones are
// ignored; a later member overrides an earlier one, as in the file's order.
Loi docDoiTuong(const json& o, const std::string& ten, const std::map<std::string, BoDoc>& truong) {
  if (!o.is_object()) {
    return Loi(ten + " can doi tuong, gap " + tenKieu(o));
  }
  for (const auto& [khoa, giaTri] : o.items()) {
    auto it = truong.find(platform::thuongAscii(khoa));
    if (it == truong.end()) continue;
    if (Loi loi = it->second(giaTri)) return loi;
  }
  return Loi();
}

Loi docMayKhach(const json& v, MayKhach& m) {
  if (v.is_null()) return Loi();
  std::map<std::string, BoDoc> truong = {
      {"id", [&](const json& x) { return docChuoi("id", x, m.Id); }},
      {"ten", [&](const json& x) { return docChuoi("ten", x, m.Ten); }},
      {"ghi_chu", [&](const json& x) { return docChuoi("ghi_chu", x, m.GhiChu); }},
      {"dia_chi_vpn", [&](const json& x) { return docChuoi("dia_chi_vpn", x, m.DiaChiVPN); }},
      {"khoa_rieng", [&](const json& x) { return docChuoi("khoa_rieng", x, m.KhoaRieng); }},
      {"khoa_cong", [&](const json& x) { return docChuoi("khoa_cong", x, m.KhoaCong); }},
      {"bat", [&](const json& x) { return docBool("bat", x, m.Bat); }},
      {"tao", [&](const json& x) { return docThoiDiem("tao", x, m.Tao); }},
  };
  return docDoiTuong(v, "may khach", truong);
}

Loi docPeers(const json& v, CauHinh& ch) {
  ch.Peers.clear();
  ch.PeersNull = v.is_null();
  if (v.is_null()) return Loi();
  if (!v.is_array()) return saiKieu("peers", "mang", v);
  for (const json& phanTu : v) {
    MayKhach m;
    if (Loi loi = docMayKhach(phanTu, m)) return loi;
    ch.Peers.push_back(m);
  }
  return Loi();
}

}  // namespace

void CauHinh::ganTruong(const CauHinh& o) {
  KhoaRiengMC = o.KhoaRiengMC;
  KhoaCongMC = o.KhoaCongMC;
  DiaChiMC = o.DiaChiMC;
  MaskMang = o.MaskMang;
  CongLang = o.CongLang;
  DiemCuoi = o.DiemCuoi;
  AdminUser = o.AdminUser;
  AdminSalt = o.AdminSalt;
  AdminHash = o.AdminHash;
  DiaChiWeb = o.DiaChiWeb;
  TenTunnel = o.TenTunnel;
  Peers = o.Peers;
  PeersNull = o.PeersNull;
}

KetQua<std::string> maHoaCauHinh(const CauHinh& ch) {
  json j;
  j["khoa_rieng_mc"] = ch.KhoaRiengMC;
  j["khoa_cong_mc"] = ch.KhoaCongMC;
  j["dia_chi_mc"] = ch.DiaChiMC;
  j["mask_mang"] = ch.MaskMang;
  j["cong_lang"] = ch.CongLang;
  j["diem_cuoi"] = ch.DiemCuoi;
  j["admin_user"] = ch.AdminUser;
  j["admin_salt"] = ch.AdminSalt;
  j["admin_hash"] = ch.AdminHash;
  j["dia_chi_web"] = ch.DiaChiWeb;
  j["ten_tunnel"] = ch.TenTunnel;
  if (ch.PeersNull && ch.Peers.empty()) {
    j["peers"] = nullptr;
  } else {
    j["peers"] = json::array();
    for (const MayKhach& m : ch.Peers) j["peers"].push_back(mayKhachJson(m));
  }
  // Bytes that are not UTF-8 become U+FFFD instead of failing every save.
  std::string s = j.dump(2, ' ', false, json::error_handler_t::replace);
  s = thayTatCa(s, "<", "\\u003c");
  s = thayTatCa(s, ">", "\\u003e");
  s = thayTatCa(s, "&", "\\u0026");
  s = thayTatCa(s, "\xE2\x80\xA8", "\\u2028");
  s = thayTatCa(s, "\xE2\x80\xA9", "\\u2029");
  return {s, Loi()};
}

Loi giaiMaCauHinh(const std::string& bytes, CauHinh& ch) {
  json j;
  try {
    j = json::parse(bytes);
  } catch (const json::parse_error& e) {
    std::string s = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (!s.empty() && s[0] == '[') {
      size_t p = s.find("] ");
      if (p != std::string::npos) s = s.substr(p + 2);
    }
    return Loi(s);
  }
  std::map<std::string, BoDoc> truong = {
      {"khoa_rieng_mc", [&](const json& x) { return docChuoi("khoa_rieng_mc", x, ch.KhoaRiengMC); }},
      {"khoa_cong_mc", [&](const json& x) { return docChuoi("khoa_cong_mc", x, ch.KhoaCongMC); }},
      {"dia_chi_mc", [&](const json& x) { return docChuoi("dia_chi_mc", x, ch.DiaChiMC); }},
      {"mask_mang", [&](const json& x) { return docSoNguyen("mask_mang", x, ch.MaskMang); }},
      {"cong_lang", [&](const json& x) { return docSoNguyen("cong_lang", x, ch.CongLang); }},
      {"diem_cuoi", [&](const json& x) { return docChuoi("diem_cuoi", x, ch.DiemCuoi); }},
      {"admin_user", [&](const json& x) { return docChuoi("admin_user", x, ch.AdminUser); }},
      {"admin_salt", [&](const json& x) { return docChuoi("admin_salt", x, ch.AdminSalt); }},
      {"admin_hash", [&](const json& x) { return docChuoi("admin_hash", x, ch.AdminHash); }},
      {"dia_chi_web", [&](const json& x) { return docChuoi("dia_chi_web", x, ch.DiaChiWeb); }},
      {"ten_tunnel", [&](const json& x) { return docChuoi("ten_tunnel", x, ch.TenTunnel); }},
      {"peers", [&](const json& x) { return docPeers(x, ch); }},
  };
  ch.PeersNull = true;  // a missing member means no clients, written as null
  return docDoiTuong(j, "cau hinh", truong);
}
