#include "may_chu/nguon_yeu_cau.h"

#include <string>
#include <vector>

namespace web {
namespace {

char thuong(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// s begins with dau, ASCII letters compared without case.
bool batDauBang(const std::string& s, const std::string& dau) {
  if (s.size() < dau.size()) return false;
  for (size_t i = 0; i < dau.size(); ++i) {
    if (thuong(s[i]) != thuong(dau[i])) return false;
  }
  return true;
}

// "http://<Host>", or "" when the request has no single, non-empty Host.
std::string trangNay(const YeuCau& r) {
  std::vector<std::string> host = r.tieuDeTen("Host");
  if (host.size() != 1 || host[0].empty()) return "";
  return "http://" + host[0];
}

}  // namespace

bool tuTrangNay(const YeuCau& r) {
  std::vector<std::string> origin = r.tieuDeTen("Origin");
  std::vector<std::string> referer = r.tieuDeTen("Referer");
  if (origin.empty() && referer.empty()) return true;
  std::string trang = trangNay(r);
  if (trang.empty()) return false;
  if (!origin.empty()) {
    // "null" (a sandboxed or privacy-hidden origin) never matches.
    return origin.size() == 1 && origin[0].size() == trang.size() && batDauBang(origin[0], trang);
  }
  if (referer.size() != 1 || !batDauBang(referer[0], trang)) return false;
  // The authority must end right there: http://host:8777.evil/ is not ours.
  if (referer[0].size() == trang.size()) return true;
  char sau = referer[0][trang.size()];
  return sau == '/' || sau == '?' || sau == '#';
}

bool tuTrangNayChac(const YeuCau& r) {
  if (!tuTrangNay(r)) return false;
  for (const std::string& noi : r.tieuDeTen("Sec-Fetch-Site")) {
    if (noi != "same-origin" && noi != "none") return false;
  }
  return true;
}

bool laThayDoiHopLe(const YeuCau& r) { return r.phuongThuc == "POST" && tuTrangNay(r); }

}  // namespace web
