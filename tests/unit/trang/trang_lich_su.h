// A fixture for the history's pages: the page fixture (trang_web.h) with its
// fake history, a clock at 16/12/2026 19:30 in a zone seven hours east of
// UTC, and helpers to call a handler and read the bars of a chart.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "lich_su/lich_su.h"
#include "trang/trang_web.h"

namespace kiem_thu {

class LichSuTrang : public TrangWeb {
 public:
  static constexpr int64_t kGiay = 1000000000;
  static constexpr int64_t kMiB = 1048576;
  static bool co(const std::string& s, const std::string& tim) {
    return s.find(tim) != std::string::npos;
  }
  static int64_t giay(const char* rfc) { return ThoiDiem::docRfc3339(rfc).giaTri.unixGiay(); }

 protected:
  void SetUp() override {
    TrangWeb::SetUp();
    if (boQua) return;
    mt.datLechGiay(7 * 3600);
    mt.datUnixNano(giay("2026-12-16T19:30:00+07:00") * kGiay);
  }
  web::TraLoi goi(void (*h)(web::UngDungWeb&, const web::YeuCau&, web::TraLoi&),
                  const std::string& url) {
    web::TraLoi w;
    h(ud, trongPhien(get(url)), w);
    return w;
  }
  // Bars of one MiB times its number, the hours or days before now.
  static std::vector<lich_su::CotLuuLuong> cot(int64_t dau, int64_t buoc,
                                               std::vector<int64_t> mib) {
    std::vector<lich_su::CotLuuLuong> ra;
    for (size_t i = 0; i < mib.size(); ++i) {
      ra.push_back({dau + static_cast<int64_t>(i) * buoc, {mib[i] * kMiB, 0}});
    }
    return ra;
  }
  static std::vector<int> caoCot(const std::string& html, const std::string& id) {
    size_t dau = html.find("id=\"" + id + "\"");
    size_t cuoi = html.find("</svg>", dau);
    std::string svg = html.substr(dau, cuoi - dau);
    std::regex re("<rect [^>]*height=\"(\\d+)\"");
    std::vector<int> ra;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator();
         ++it) {
      ra.push_back(std::stoi((*it)[1]));
    }
    return ra;
  }
};

}  // namespace kiem_thu
