#include "data/viet_may_khach.h"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/utf8.h"

using json = nlohmann::ordered_json;

namespace {

std::string thayTatCa(std::string s, const std::string& tu, const std::string& thanh) {
  for (size_t i = s.find(tu); i != std::string::npos; i = s.find(tu, i + thanh.size())) {
    s.replace(i, tu.size(), thanh);
  }
  return s;
}

// Bytes an ASCII string value holds as they are: printable, and none of the
// quote, the backslash and the file's own escapes.
struct BangThuong {
  bool thuong[256] = {};
  constexpr BangThuong() {
    for (int c = 0x20; c < 0x80; ++c)
      thuong[c] = c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
  }
};
constexpr BangThuong kBangThuong;

// True when v from tu on is valid UTF-8.
bool laUtf8(const std::string& v, size_t tu) {
  for (size_t i = tu; i < v.size();) {
    if (static_cast<unsigned char>(v[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t c;
    size_t n;
    if (!platform::utf8::giaiMa(v, i, c, n)) return false;
    i += n;
  }
  return true;
}

// One string value as the encoder writes it, with the file's own escapes.
// Valid UTF-8 is written here, as the library would (a list of ten thousand
// clients, most with Vietnamese names, is saved on every change); bytes that
// are not UTF-8 go through the library, which replaces them.
void vietChuoi(const std::string& v, std::string& ra) {
  // One look at each byte for the usual value, which needs no escape.
  size_t dauTien = 0;
  while (dauTien < v.size() && kBangThuong.thuong[static_cast<unsigned char>(v[dauTien])]) {
    ++dauTien;
  }
  if (dauTien == v.size()) {
    ra += '"';
    ra += v;
    ra += '"';
    return;
  }
  if (!laUtf8(v, dauTien)) {
    ra += thoatThem(json(v).dump(-1, ' ', false, json::error_handler_t::replace));
    return;
  }
  static const char kHex[] = "0123456789abcdef";
  ra += '"';
  // Runs of characters that need no escape are copied whole.
  size_t dau = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Of the characters past ASCII only U+2028 and U+2029 are escaped: a
      // script would read them as line ends.
      if (c == '\xE2' && i + 2 < v.size() && v[i + 1] == '\x80' &&
          (v[i + 2] == '\xA8' || v[i + 2] == '\xA9')) {
        ra.append(v, dau, i - dau);
        ra += v[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
        i += 2;
        dau = i + 1;
      }
      continue;
    }
    if (kBangThuong.thuong[static_cast<unsigned char>(c)]) continue;
    ra.append(v, dau, i - dau);
    dau = i + 1;
    switch (c) {
      case '"':
        ra += "\\\"";
        break;
      case '\\':
        ra += "\\\\";
        break;
      case '\b':
        ra += "\\b";
        break;
      case '\f':
        ra += "\\f";
        break;
      case '\n':
        ra += "\\n";
        break;
      case '\r':
        ra += "\\r";
        break;
      case '\t':
        ra += "\\t";
        break;
      case '<':
        ra += "\\u003c";
        break;
      case '>':
        ra += "\\u003e";
        break;
      case '&':
        ra += "\\u0026";
        break;
      default:
        ra += "\\u00";
        ra += kHex[(c >> 4) & 15];
        ra += kHex[c & 15];
    }
  }
  ra.append(v, dau, std::string::npos);
  ra += '"';
}

}  // namespace

std::string thoatThem(std::string s) {
  s = thayTatCa(s, "<", "\\u003c");
  s = thayTatCa(s, ">", "\\u003e");
  s = thayTatCa(s, "&", "\\u0026");
  s = thayTatCa(s, "\xE2\x80\xA8", "\\u2028");
  s = thayTatCa(s, "\xE2\x80\xA9", "\\u2029");
  return s;
}

void vietMayKhach(const MayKhach& m, std::string& ra) {
  auto truong = [&](const char* ten, const std::string& v, bool cuoi = false) {
    ra += "      \"";
    ra += ten;
    ra += "\": ";
    vietChuoi(v, ra);
    ra += cuoi ? "\n" : ",\n";
  };
  ra += "    {\n";
  truong("id", m.Id);
  truong("ten", m.Ten);
  truong("ghi_chu", m.GhiChu);
  truong("dia_chi_vpn", m.DiaChiVPN);
  truong("khoa_rieng", m.KhoaRieng);
  truong("khoa_cong", m.KhoaCong);
  ra += m.Bat ? "      \"bat\": true,\n" : "      \"bat\": false,\n";
  // The optional members are absent when not set, so files without them
  // keep their bytes; the last member present ends without a comma.
  const bool coHanMuc = m.HanMucGb.has_value();
  const bool coKhoaHanMuc = !m.KhoaHanMuc.empty();
  truong("tao", m.Tao.rfc3339(), !m.HetHan && !coHanMuc && !coKhoaHanMuc);
  if (m.HetHan) truong("het_han", m.HetHan->rfc3339(), !coHanMuc && !coKhoaHanMuc);
  if (coHanMuc) {
    // The number as the library writes it (shortest text that reads back).
    ra += "      \"han_muc_gb\": ";
    ra += json(*m.HanMucGb).dump();
    ra += coKhoaHanMuc ? ",\n" : "\n";
  }
  if (coKhoaHanMuc) truong("khoa_han_muc", m.KhoaHanMuc, true);
  ra += "    }";
}
