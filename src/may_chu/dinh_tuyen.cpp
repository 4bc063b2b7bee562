/*
 * Cleans request paths and picks the handler for them. phucVu settles its redirects before it
 * looks for a handler, so timXuLy is given only clean paths. Matching works on decoded text, and a
 * path is escaped again just for the Location header. The pattern map must not change while
 * requests are served, since timXuLy returns a pointer into it.
 */
#include "may_chu/dinh_tuyen.h"

#include <vector>

namespace web {

std::string lamSachDuongDan(const std::string& duongDan) {
  std::vector<std::string> doan;
  size_t i = 0;
  while (i < duongDan.size()) {
    size_t ket = duongDan.find('/', i);
    if (ket == std::string::npos) ket = duongDan.size();
    std::string d = duongDan.substr(i, ket - i);
    // For "/a//./b/../c/" the pieces left are a and c, which give "/a/c/" once the slash is put
    // back.
    if (d == "..") {
      if (!doan.empty()) doan.pop_back();
    } else if (!d.empty() && d != ".") {
      doan.push_back(std::move(d));
    }
    i = ket + 1;
  }
  std::string ra;
  for (const std::string& d : doan) ra += "/" + d;
  // This also takes care of an empty path, so back() below has a character to read.
  if (ra.empty()) return "/";
  // A trailing slash names a folder and is kept.
  bool cuoiLaThuMuc = duongDan.back() == '/';
  if (cuoiLaThuMuc) ra += "/";
  return ra;
}

void BoDinhTuyen::dangKy(const std::string& mau, XuLy xuLy) { mau_[mau] = std::move(xuLy); }

std::vector<std::string> BoDinhTuyen::cacMau() const {
  std::vector<std::string> ra;
  for (const auto& [m, h] : mau_) ra.push_back(m);
  return ra;
}

const XuLy* BoDinhTuyen::timXuLy(const std::string& duongDan) const {
  auto it = mau_.find(duongDan);
  if (it != mau_.end()) return &it->second;
  // The longest subtree pattern that is a prefix of the path.
  const XuLy* tot = nullptr;
  size_t doDai = 0;
  for (const auto& [m, h] : mau_) {
    // With "/" and "/bocai/" registered, "/bocai/x" matches both and ends on "/bocai/", 7
    // characters against 1.
    if (m.back() == '/' && m.size() > doDai && duongDan.compare(0, m.size(), m) == 0) {
      tot = &h;
      doDai = m.size();
    }
  }
  return tot;
}

void BoDinhTuyen::phucVu(const YeuCau& r, TraLoi& w) const {
  std::string duoi = r.truyVan.empty() ? "" : "?" + r.truyVan;
  std::string sach = lamSachDuongDan(r.duongDan);
  if (sach != r.duongDan) {
    w.chuyenHuong(307, maHoaDuongDan(sach) + duoi);
    return;
  }
  // The exact pattern goes first: when "/bocai" and "/bocai/" are both registered, "/bocai" is
  // served without a redirect.
  if (mau_.count(r.duongDan) == 0 && mau_.count(r.duongDan + "/") != 0) {
    w.chuyenHuong(307, maHoaDuongDan(r.duongDan + "/") + duoi);
    return;
  }
  if (const XuLy* h = timXuLy(r.duongDan)) {
    (*h)(r, w);
  } else {
    w.khongThay();
  }
}

}  // namespace web
