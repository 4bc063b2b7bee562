#include "data/viet_may_khach.h"

#include <algorithm>
#include <cstring>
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

// Writes into the end of a string through a plain index: room is made a
// step at a time, zero-filled (the string's own growth doubles its capacity,
// as appends do), and the string is cut back to what was written when the
// writer ends. Appending piece by piece cost some eighty calls into the
// string per client; a write here is a compare and a copy. With xa, what is
// written goes on to it whenever kGuiKhi bytes have gathered, so that the
// string stays one small block however long the text.
class VietVao {
 public:
  explicit VietVao(std::string& ra, const platform::GhiPhan* xa = nullptr)
      : ra_(ra), dau_(ra.size()), xa_(xa) {
    if (xa_ != nullptr) ra_.reserve(kGuiKhi + kBuoc);
  }
  ~VietVao() { ra_.resize(dau_); }
  // The first error of xa; after it nothing more goes to xa.
  const Loi& loi() const { return loi_; }
  VietVao(const VietVao&) = delete;
  VietVao& operator=(const VietVao&) = delete;

  void them(const char* s, size_t n) {
    choCho(n);
    std::memcpy(&ra_[dau_], s, n);
    dau_ += n;
  }
  template <size_t N>
  void them(const char (&s)[N]) {
    them(s, N - 1);
  }
  void them(char c) {
    choCho(1);
    ra_[dau_++] = c;
  }
  void them(const std::string& s) { them(s.data(), s.size()); }

 private:
  void choCho(size_t n) {
    if (xa_ != nullptr && dau_ >= kGuiKhi) guiDi();
    if (ra_.size() - dau_ < n) ra_.resize(dau_ + std::max(n, kBuoc));
  }
  void guiDi() {
    if (!loi_) loi_ = (*xa_)(std::string_view(ra_.data(), dau_));
    dau_ = 0;
  }

  // Zero-filling far past what is written would only touch pages for nothing.
  static constexpr size_t kBuoc = 64 * 1024;
  // Below the size at which a block gets pages of its own: the same heap
  // block serves every save.
  static constexpr size_t kGuiKhi = 32 * 1024;
  std::string& ra_;
  size_t dau_;  // the end of what is written
  const platform::GhiPhan* xa_;
  Loi loi_;
};

// One string value as the encoder writes it, with the file's own escapes.
// Valid UTF-8 is written here, as the library would (a list of ten thousand
// clients, most with Vietnamese names, is saved on every change); bytes that
// are not UTF-8 go through the library, which replaces them.
void vietChuoi(const std::string& v, VietVao& ra) {
  // One look at each byte for the usual value, which needs no escape.
  size_t dauTien = 0;
  while (dauTien < v.size() && kBangThuong.thuong[static_cast<unsigned char>(v[dauTien])]) {
    ++dauTien;
  }
  if (dauTien == v.size()) {
    ra.them('"');
    ra.them(v);
    ra.them('"');
    return;
  }
  if (!laUtf8(v, dauTien)) {
    ra.them(thoatThem(json(v).dump(-1, ' ', false, json::error_handler_t::replace)));
    return;
  }
  static const char kHex[] = "0123456789abcdef";
  ra.them('"');
  // Runs of characters that need no escape are copied whole.
  size_t dau = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Of the characters past ASCII only U+2028 and U+2029 are escaped: a
      // script would read them as line ends.
      if (c == '\xE2' && i + 2 < v.size() && v[i + 1] == '\x80' &&
          (v[i + 2] == '\xA8' || v[i + 2] == '\xA9')) {
        ra.them(v.data() + dau, i - dau);
        ra.them(v[i + 2] == '\xA8' ? "\\u2028" : "\\u2029", 6);
        i += 2;
        dau = i + 1;
      }
      continue;
    }
    if (kBangThuong.thuong[static_cast<unsigned char>(c)]) continue;
    ra.them(v.data() + dau, i - dau);
    dau = i + 1;
    switch (c) {
      case '"':
        ra.them("\\\"");
        break;
      case '\\':
        ra.them("\\\\");
        break;
      case '\b':
        ra.them("\\b");
        break;
      case '\f':
        ra.them("\\f");
        break;
      case '\n':
        ra.them("\\n");
        break;
      case '\r':
        ra.them("\\r");
        break;
      case '\t':
        ra.them("\\t");
        break;
      case '<':
        ra.them("\\u003c");
        break;
      case '>':
        ra.them("\\u003e");
        break;
      case '&':
        ra.them("\\u0026");
        break;
      default:
        ra.them("\\u00");
        ra.them(kHex[(c >> 4) & 15]);
        ra.them(kHex[c & 15]);
    }
  }
  ra.them(v.data() + dau, v.size() - dau);
  ra.them('"');
}

void vietMayKhach(const MayKhach& m, VietVao& ra) {
  const std::string tao = m.Tao.rfc3339();
  const std::string hetHan = m.HetHan ? m.HetHan->rfc3339() : std::string();
  // The number as the library writes it (shortest text that reads back).
  const std::string hanMuc = m.HanMucGb ? json(*m.HanMucGb).dump() : std::string();
  // A member's line: its indented name, then the value and ",\n" or "\n".
  auto truong = [&](const auto& ten, const std::string& v, bool cuoi = false) {
    ra.them(ten);
    vietChuoi(v, ra);
    if (cuoi) {
      ra.them('\n');
    } else {
      ra.them(",\n");
    }
  };
  ra.them("    {\n");
  truong("      \"id\": ", m.Id);
  truong("      \"ten\": ", m.Ten);
  truong("      \"ghi_chu\": ", m.GhiChu);
  truong("      \"dia_chi_vpn\": ", m.DiaChiVPN);
  truong("      \"khoa_rieng\": ", m.KhoaRieng);
  truong("      \"khoa_cong\": ", m.KhoaCong);
  if (m.Bat) {
    ra.them("      \"bat\": true,\n");
  } else {
    ra.them("      \"bat\": false,\n");
  }
  // The optional members are absent when not set, so files without them
  // keep their bytes; the last member present ends without a comma.
  const bool coHanMuc = m.HanMucGb.has_value();
  const bool coKhoaHanMuc = !m.KhoaHanMuc.empty();
  truong("      \"tao\": ", tao, !m.HetHan && !coHanMuc && !coKhoaHanMuc);
  if (m.HetHan) truong("      \"het_han\": ", hetHan, !coHanMuc && !coKhoaHanMuc);
  if (coHanMuc) {
    ra.them("      \"han_muc_gb\": ");
    ra.them(hanMuc);
    if (coKhoaHanMuc) {
      ra.them(",\n");
    } else {
      ra.them('\n');
    }
  }
  if (coKhoaHanMuc) truong("      \"khoa_han_muc\": ", m.KhoaHanMuc, true);
  ra.them("    }");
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

namespace {

Loi vietDanhSachVao(const std::vector<MayKhach>& ds, std::string& ra, const MotMayKhach* mot,
                    const platform::GhiPhan* xa) {
  VietVao viet(ra, xa);
  const size_t viTri = mot == nullptr ? ds.size() + 1 : std::min(mot->viTri, ds.size());
  const size_t n = viTri == ds.size() ? ds.size() + 1 : ds.size();
  for (size_t i = 0; i < n && !viet.loi(); ++i) {
    if (i > 0) viet.them(",\n");
    vietMayKhach(i == viTri ? *mot->may : ds[i], viet);
  }
  return viet.loi();
}

}  // namespace

void vietDanhSach(const std::vector<MayKhach>& ds, std::string& ra, const MotMayKhach* mot) {
  (void)vietDanhSachVao(ds, ra, mot, nullptr);
}

Loi vietDanhSach(const std::vector<MayKhach>& ds, std::string& ra, const MotMayKhach* mot,
                 const platform::GhiPhan& xa) {
  return vietDanhSachVao(ds, ra, mot, &xa);
}
