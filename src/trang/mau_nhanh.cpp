/*
 * Parses a mustache template once into a tree of nodes, then walks that tree against page data and
 * appends the result to a string. The parser scans from left to right and keeps a stack of open
 * sections, so that each node lands in the innermost one. Rendering keeps its own stack of data
 * levels for looking up names, and the offset where the current output line began, so that a line
 * left blank by section tags can be cut off again. All changing state of a render lives in Ve,
 * never in the tree.
 */
#include "trang/mau_nhanh.h"

#include <cctype>
#include <utility>

#include "platform/thoat_html.h"

namespace web {
namespace {

using Nut = MauNhanh::Nut;

// The casts are needed because isspace is undefined for negative values, which UTF-8 bytes can be
// in a plain char.
std::string catTrang(const std::string& s) {
  size_t dau = 0, cuoi = s.size();
  while (dau < cuoi && std::isspace(static_cast<unsigned char>(s[dau]))) ++dau;
  while (cuoi > dau && std::isspace(static_cast<unsigned char>(s[cuoi - 1]))) --cuoi;
  return s.substr(dau, cuoi - dau);
}

std::vector<std::string> tachTen(const std::string& ten) {
  std::vector<std::string> phan;
  if (ten == ".") return phan;
  size_t dau = 0;
  for (;;) {
    size_t cham = ten.find('.', dau);
    phan.push_back(ten.substr(dau, cham == std::string::npos ? std::string::npos : cham - dau));
    if (cham == std::string::npos) return phan;
    dau = cham + 1;
  }
}

// A static object, because tim returns a pointer that must stay valid after the call.
const DuLieuTrang kSai{false};

// Rendering state: the output, where its current line began, and whether a
// section tag stood on that line.
struct Ve {
  std::string& ra;
  std::vector<const DuLieuTrang*> muc;  // innermost last
  // An offset, not a pointer, so it survives ra growing.
  size_t dauDong;
  bool coThe = false;

  // Innermost section first; a dotted name is walked from the first level
  // that holds its first part. An empty text reads as false.
  const DuLieuTrang* tim(const Nut& n) const {
    if (n.ten.empty()) return muc.back();
    for (auto it = muc.rbegin(); it != muc.rend(); ++it) {
      const DuLieuTrang* v = (*it)->get(n.ten[0]);
      if (v == nullptr) continue;
      for (size_t i = 1; i < n.ten.size() && v != nullptr; ++i) v = v->get(n.ten[i]);
      // A missing later part sends the search outward again: with a = {} inside and a.b = "x"
      // outside, "a.b" gives "x".
      if (v == nullptr) continue;
      if (v->is_string() && v->string_value().empty()) return &kSai;
      return v;
    }
    return nullptr;
  }

  // A line that held a section tag and shows only blanks is left out, its
  // line break too. True when it was.
  bool boDong() {
    // Without coThe, lines left blank on purpose in the template would vanish too.
    if (!coThe || ra.find_first_not_of(" \t", dauDong) != std::string::npos) return false;
    ra.resize(dauDong);
    return true;
  }

  // Renders a section's content with day as the innermost level; null adds no level. coThe is set
  // again afterwards because line breaks in the content clear it, and the closing tag's line needs
  // it.
  void phan(const std::vector<Nut>& ds, const DuLieuTrang* day) {
    coThe = true;
    if (day != nullptr) muc.push_back(day);
    ve(ds);
    if (day != nullptr) muc.pop_back();
    coThe = true;
  }

  void ve(const std::vector<Nut>& ds) {
    for (const Nut& n : ds) {
      switch (n.loai) {
        case Nut::Chu:
          ra += n.chu;
          break;
        case Nut::XuongDong:
          if (!boDong()) ra += n.chu;
          dauDong = ra.size();
          coThe = false;
          break;
        case Nut::Bien:
        case Nut::BienTho: {
          const DuLieuTrang* v = tim(n);
          if (v == nullptr || !v->is_string()) break;
          if (n.loai == Nut::Bien) {
            platform::themThoatHtml(ra, v->string_value());
          } else {
            ra += v->string_value();
          }
          break;
        }
        case Nut::Mo: {
          const DuLieuTrang* v = tim(n);
          if (v == nullptr || v->is_false() || v->is_empty_list()) break;
          if (v->is_list()) {
            for (const DuLieuTrang& muc1 : v->list_value()) phan(n.con, &muc1);
          } else {
            // The value itself becomes a level. For a plain true, names inside are not found there
            // and resolve further out.
            phan(n.con, v);
          }
          break;
        }
        case Nut::MoNguoc: {
          const DuLieuTrang* v = tim(n);
          // Like the engine, the false or empty value it found is what "." names
          // inside; only a missing name leaves the outer level.
          if (v == nullptr || v->is_false() || v->is_empty_list()) phan(n.con, v);
          break;
        }
      }
    }
  }
};

}  // namespace

KetQua<MauNhanh> MauNhanh::doc(const std::string& nguon) {
  MauNhanh m;
  // These pointers stay valid because nodes are added to the innermost list alone: an outer list
  // cannot grow, and so move its nodes, while a section inside it is open.
  std::vector<std::vector<Nut>*> mo{&m.goc_};  // open sections, innermost last
  std::vector<std::string> tenMo;
  std::string chu;
  auto dayChu = [&] {
    if (chu.empty()) return;
    Nut n;
    n.chu = std::move(chu);
    mo.back()->push_back(std::move(n));
    // A moved-from string has unspecified content, so it is emptied before reuse.
    chu.clear();
  };
  auto loi = [](const std::string& s, size_t o) {
    return KetQua<MauNhanh>{{}, Loi(s + " o vi tri " + std::to_string(o))};
  };
  size_t i = 0;
  while (i < nguon.size()) {
    if (nguon[i] == '\r' || nguon[i] == '\n') {
      dayChu();
      Nut n;
      n.loai = Nut::XuongDong;
      // "\r\n" is one node, so a dropped line loses both bytes.
      n.chu = nguon.compare(i, 2, "\r\n") == 0 ? "\r\n" : nguon.substr(i, 1);
      i += n.chu.size();
      mo.back()->push_back(std::move(n));
      continue;
    }
    if (nguon.compare(i, 2, "{{") != 0) {
      chu += nguon[i++];
      continue;
    }
    dayChu();
    bool tho = i + 2 < nguon.size() && nguon[i + 2] == '{';
    size_t dau = i + (tho ? 3 : 2);
    size_t cuoi = nguon.find(tho ? "}}}" : "}}", dau);
    if (cuoi == std::string::npos) return loi("the chua dong", i);
    std::string trong = catTrang(nguon.substr(dau, cuoi - dau));
    size_t viTri = i;
    i = cuoi + (tho ? 3 : 2);
    Nut n;
    char dang = tho || trong.empty() ? 0 : trong[0];
    n.loai = Nut::Bien;
    if (tho || dang == '&') n.loai = Nut::BienTho;
    if (dang == '#') n.loai = Nut::Mo;
    if (dang == '^') n.loai = Nut::MoNguoc;
    if (dang == '!') continue;
    if (dang == '=' || dang == '>') return loi("the khong ho tro", viTri);
    bool coDau = dang == '#' || dang == '^' || dang == '/' || dang == '&';
    n.chu = coDau ? catTrang(trong.substr(1)) : trong;
    if (dang == '/') {
      if (tenMo.empty() || tenMo.back() != n.chu) return loi("dong sai phan " + n.chu, viTri);
      tenMo.pop_back();
      mo.pop_back();
      continue;
    }
    n.ten = tachTen(n.chu);
    mo.back()->push_back(std::move(n));
    if (dang == '#' || dang == '^') {
      // Read from the stored node, since n has been moved from.
      tenMo.push_back(mo.back()->back().chu);
      mo.push_back(&mo.back()->back().con);
    }
  }
  dayChu();
  if (!tenMo.empty()) return loi("phan " + tenMo.back() + " chua dong", nguon.size());
  return {std::move(m), Loi()};
}

void MauNhanh::ve(const DuLieuTrang& d, std::string& ra) const {
  // Lines are measured from the end of what ra already holds, so earlier output is never cut.
  Ve v{ra, {&d}, ra.size()};
  v.ve(goc_);
  // The last line may end without a line break, so it gets its check here.
  v.boDong();
}

}  // namespace web
