// The layout of rededo.json. nlohmann-json decodes and encodes; the few escapes
// the file needs beyond its output (< > & U+2028 U+2029) are added afterwards,
// which is safe because those characters can only stand inside strings. The
// client list is written here in the library's layout: building the library's
// tree of ten thousand clients on every save cost most of the save.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "data/cau_hinh.h"
#include "data/han_muc.h"
#include "data/phan_tich_json.h"
#include "data/viet_may_khach.h"
#include "platform/url.h"

using json = nlohmann::ordered_json;

namespace {

// --- decoding ---------------------------------------------------------------

std::string tenKieu(const json& v) {
  switch (v.type()) {
    case json::value_t::string:
      return "chuoi";
    case json::value_t::boolean:
      return "dung/sai";
    case json::value_t::number_float:
      return "so thuc";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "so nguyen";
    case json::value_t::array:
      return "mang";
    case json::value_t::object:
      return "doi tuong";
    default:
      return "null";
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

// A quota as the file holds it: a number within the bounds a form accepts.
Loi docHanMuc(const std::string& khoa, const json& v, std::optional<double>& ra) {
  if (v.is_null()) return Loi();
  if (!v.is_number()) return saiKieu(khoa, "so", v);
  double gb = v.get<double>();
  if (Loi loi = kiemTraHanMucGb(gb)) return loi.boc("truong \"" + khoa + "\"");
  ra = gb;
  return Loi();
}

Loi docThoiDiemTuyChon(const std::string& khoa, const json& v, std::optional<ThoiDiem>& ra) {
  if (v.is_null()) return Loi();
  ThoiDiem t;
  if (Loi loi = docThoiDiem(khoa, v, t)) return loi;
  ra = t;
  return Loi();
}

using BoDoc = std::function<Loi(const json&)>;
using BangTruong = std::map<std::string, BoDoc>;

// One entry of a member table: the key and the reader that fills `ra`.
template <typename T>
BangTruong::value_type truong(const std::string& khoa, T& ra,
                              Loi (*doc)(const std::string&, const json&, T&)) {
  return {khoa, [khoa, &ra, doc](const json& x) { return doc(khoa, x, ra); }};
}

// Members match their keys without regard to letter case; unknown ones are
// ignored; a later member overrides an earlier one, as in the file's order.
Loi docDoiTuong(const json& o, const std::string& ten, const BangTruong& bang) {
  if (!o.is_object()) {
    return Loi(ten + " can doi tuong, gap " + tenKieu(o));
  }
  for (const auto& [khoa, giaTri] : o.items()) {
    auto it = bang.find(platform::thuongAscii(khoa));
    if (it == bang.end()) continue;
    if (Loi loi = it->second(giaTri)) return loi;
  }
  return Loi();
}

Loi docMayKhach(const json& v, MayKhach& m) {
  if (v.is_null()) return Loi();
  BangTruong bang = {
      truong("id", m.Id, docChuoi),
      truong("ten", m.Ten, docChuoi),
      truong("ghi_chu", m.GhiChu, docChuoi),
      truong("dia_chi_vpn", m.DiaChiVPN, docChuoi),
      truong("khoa_rieng", m.KhoaRieng, docChuoi),
      truong("khoa_cong", m.KhoaCong, docChuoi),
      truong("bat", m.Bat, docBool),
      truong("tao", m.Tao, docThoiDiem),
      truong("het_han", m.HetHan, docThoiDiemTuyChon),
      truong("han_muc_gb", m.HanMucGb, docHanMuc),
      truong("khoa_han_muc", m.KhoaHanMuc, docChuoi),
  };
  return docDoiTuong(v, "may khach", bang);
}

Loi docDsChuoi(const std::string& khoa, const json& v, std::vector<std::string>& ra) {
  ra.clear();
  if (v.is_null()) return Loi();
  if (!v.is_array()) return saiKieu(khoa, "mang chuoi", v);
  for (const json& phanTu : v) {
    if (!phanTu.is_string()) return saiKieu(khoa, "mang chuoi", phanTu);
    ra.push_back(phanTu.get<std::string>());
  }
  return Loi();
}

Loi docTaiKhoan(const json& v, TaiKhoan& tk) {
  BangTruong bang = {
      truong("ten", tk.Ten, docChuoi),   truong("hash", tk.Hash, docChuoi),
      truong("salt", tk.Salt, docChuoi), truong("vai_tro", tk.VaiTro, docChuoi),
      truong("totp", tk.Totp, docChuoi), truong("ma_du_phong", tk.MaDuPhong, docDsChuoi),
  };
  return docDoiTuong(v, "tai khoan", bang);
}

Loi docDsTaiKhoan(const json& v, CauHinh& ch) {
  ch.DsTaiKhoan.clear();
  if (v.is_null()) return Loi();
  if (!v.is_array()) return saiKieu("tai_khoan", "mang", v);
  for (const json& phanTu : v) {
    TaiKhoan tk;
    if (Loi loi = docTaiKhoan(phanTu, tk)) return loi;
    ch.DsTaiKhoan.push_back(tk);
  }
  return Loi();
}

json mangChuoi(const std::vector<std::string>& ds) {
  json ra = json::array();
  for (const std::string& s : ds) ra.push_back(s);
  return ra;
}

Loi docPeers(const json& v, CauHinh& ch) {
  ch.Peers.clear();
  ch.PeersNull = v.is_null();
  if (v.is_null()) return Loi();
  if (!v.is_array()) return saiKieu("peers", "mang", v);
  // Exactly as many as the file holds: the record lives as long as the program.
  ch.Peers.reserve(v.size());
  for (const json& phanTu : v) {
    MayKhach m;
    if (Loi loi = docMayKhach(phanTu, m)) return loi;
    ch.Peers.push_back(std::move(m));
  }
  return Loi();
}

// The text of ch up to its client list: the whole text when the list is
// empty (coMay false), else up to and with the list's opening "[\n".
std::string dauVanBan(const CauHinh& ch, bool coMay) {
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
  // The fields added later are left out while unset, so that a file
  // written before them is written back byte for byte.
  if (!ch.AdminTotp.empty()) j["admin_totp"] = ch.AdminTotp;
  if (!ch.AdminMaDuPhong.empty()) j["admin_ma_du_phong"] = mangChuoi(ch.AdminMaDuPhong);
  j["dia_chi_web"] = ch.DiaChiWeb;
  j["ten_tunnel"] = ch.TenTunnel;
  if (!ch.DsTaiKhoan.empty()) {
    json ds = json::array();
    for (const TaiKhoan& tk : ch.DsTaiKhoan) {
      json o;
      o["ten"] = tk.Ten;
      o["hash"] = tk.Hash;
      o["salt"] = tk.Salt;
      o["vai_tro"] = tk.VaiTro;
      if (!tk.Totp.empty()) o["totp"] = tk.Totp;
      if (!tk.MaDuPhong.empty()) o["ma_du_phong"] = mangChuoi(tk.MaDuPhong);
      ds.push_back(std::move(o));
    }
    j["tai_khoan"] = std::move(ds);
  }
  if (ch.PeersNull && !coMay) {
    j["peers"] = nullptr;
  } else {
    j["peers"] = json::array();
  }
  // Bytes that are not UTF-8 become U+FFFD instead of failing every save.
  std::string s = thoatThem(j.dump(2, ' ', false, json::error_handler_t::replace));
  if (!coMay) return s;
  // The clients go in place of the empty list that ends the text.
  const std::string rong = "[]\n}";
  s.resize(s.size() - rong.size());
  s += "[\n";
  return s;
}

// What follows the last client.
constexpr char kCuoiVanBan[] = "\n  ]\n}";

bool coMayKhach(const CauHinh& ch, const MotMayKhach* mot) {
  return !ch.Peers.empty() || (mot != nullptr && mot->viTri >= ch.Peers.size());
}

}  // namespace

KetQua<std::string> maHoaCauHinh(const CauHinh& ch, const MotMayKhach* mot) {
  const bool coMay = coMayKhach(ch, mot);
  std::string s = dauVanBan(ch, coMay);
  if (!coMay) return {std::move(s), Loi()};
  s.reserve(s.size() + ch.Peers.size() * 400);
  vietDanhSach(ch.Peers, s, mot);
  s += kCuoiVanBan;
  return {std::move(s), Loi()};
}

Loi vietCauHinh(const CauHinh& ch, const MotMayKhach* mot, const platform::GhiPhan& ghi) {
  const bool coMay = coMayKhach(ch, mot);
  std::string s = dauVanBan(ch, coMay);
  if (!coMay) return ghi(s);
  if (Loi loi = vietDanhSach(ch.Peers, s, mot, ghi)) return loi;
  s += kCuoiVanBan;
  return ghi(s);
}

Loi giaiMaCauHinh(const std::string& bytes, CauHinh& ch) {
  json j;
  if (Loi loi = phanTichJson(bytes, j)) return loi;
  BangTruong bang = {
      truong("khoa_rieng_mc", ch.KhoaRiengMC, docChuoi),
      truong("khoa_cong_mc", ch.KhoaCongMC, docChuoi),
      truong("dia_chi_mc", ch.DiaChiMC, docChuoi),
      truong("mask_mang", ch.MaskMang, docSoNguyen),
      truong("cong_lang", ch.CongLang, docSoNguyen),
      truong("diem_cuoi", ch.DiemCuoi, docChuoi),
      truong("admin_user", ch.AdminUser, docChuoi),
      truong("admin_salt", ch.AdminSalt, docChuoi),
      truong("admin_hash", ch.AdminHash, docChuoi),
      truong("admin_totp", ch.AdminTotp, docChuoi),
      truong("admin_ma_du_phong", ch.AdminMaDuPhong, docDsChuoi),
      {"tai_khoan", [&](const json& x) { return docDsTaiKhoan(x, ch); }},
      truong("dia_chi_web", ch.DiaChiWeb, docChuoi),
      truong("ten_tunnel", ch.TenTunnel, docChuoi),
      {"peers", [&](const json& x) { return docPeers(x, ch); }},
  };
  ch.PeersNull = true;  // a missing member means no clients, written as null
  return docDoiTuong(j, "cau hinh", bang);
}
