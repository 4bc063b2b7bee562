// The page set: the templates compiled into the program, parsed once.
#include <map>
#include <utility>
#include <vector>

#include "trang/mau_nhanh.h"
#include "trang/mau_nhung.h"
#include "trang/xu_ly.h"

namespace web {
namespace {

// Every "{{> name}}" of a page replaced by the source of that page, so the
// engine never parses a partial while it renders. An unknown name is an error.
KetQua<std::string> datPhan(std::string nguon, const std::map<std::string, std::string>& phan) {
  size_t i = 0;
  int lan = 0;
  while ((i = nguon.find("{{>", i)) != std::string::npos) {
    size_t cuoi = nguon.find("}}", i);
    if (cuoi == std::string::npos) break;
    std::string ten = nguon.substr(i + 3, cuoi - i - 3);
    ten.erase(0, ten.find_first_not_of(' '));
    ten.erase(ten.find_last_not_of(' ') + 1);
    auto it = phan.find(ten);
    if (it == phan.end()) return {"", Loi("thieu trang " + ten)};
    // Scanned again from i, so a partial may hold partials; a cycle ends here.
    if (++lan > 64) return {"", Loi("trang " + ten + " long nhau qua sau")};
    nguon.replace(i, cuoi + 2 - i, it->second);
  }
  return {std::move(nguon), Loi()};
}

}  // namespace

Loi BoMau::nap() {
  std::map<std::string, Trang> trang;
  const std::string thuMuc = "mau/";
  std::map<std::string, std::string> nguon;
  for (size_t i = 0; i < kSoFileMau; ++i) {
    std::string duongDan = kFileMau[i].ten;
    if (duongDan.compare(0, thuMuc.size(), thuMuc) != 0) continue;
    nguon.emplace(
        duongDan.substr(thuMuc.size()),
        std::string(reinterpret_cast<const char*>(kFileMau[i].duLieu), kFileMau[i].doDai));
  }
  for (const auto& [ten, van] : nguon) {
    KetQua<std::string> day = datPhan(van, nguon);
    if (day.loi) return Loi("doc trang " + ten + " loi: " + day.loi.text());
    KetQua<MauNhanh> m = MauNhanh::doc(day.giaTri);
    if (m.loi) return Loi("doc trang " + ten + " loi: " + m.loi.text());
    trang[ten].mau = std::move(m.giaTri);
  }
  if (trang.count("style.html") == 0) return Loi("thieu trang style.html");
  trang_ = std::move(trang);
  return Loi();
}

void BoMau::hienTrang(TraLoi& w, const std::string& ten, const DuLieuTrang& duLieu) const {
  // Rendering before nap, or a page name the set does not hold, is a fault
  // of the program itself.
  auto it = trang_.find(ten);
  if (it == trang_.end()) {
    w.trangThai = 500;
    return;
  }
  const Trang& t = it->second;
  std::string ra;
  size_t co = t.coLanTruoc.load(std::memory_order_relaxed);
  ra.reserve(co + co / 8 + 4096);
  t.mau.ve(duLieu, ra);
  t.coLanTruoc.store(ra.size(), std::memory_order_relaxed);
  w.trangHtml(std::move(ra));
}

}  // namespace web
