// The page scripts under "/js/", from the files compiled into the program.
#include <cstring>

#include "trang/mau_nhung.h"
#include "trang/xu_ly.h"

namespace web {

void xuLyJs(const YeuCau& r, TraLoi& w) {
  // The route is "/js/": the name is the rest, looked up among "js/..." only.
  const std::string ten = r.duongDan.substr(1);
  for (size_t i = 0; i < kSoFileMau; ++i) {
    if (std::strncmp(kFileMau[i].ten, "js/", 3) != 0 || ten != kFileMau[i].ten) continue;
    w.trangThai = 200;
    w.datTieuDe("Content-Type", "text/javascript; charset=utf-8");
    w.datTieuDe("X-Content-Type-Options", "nosniff");
    w.than.assign(reinterpret_cast<const char*>(kFileMau[i].duLieu), kFileMau[i].doDai);
    return;
  }
  w.khongThay();
}

}  // namespace web
