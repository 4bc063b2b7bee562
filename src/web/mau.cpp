// The page set: the templates compiled into the program, parsed once.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "web/mau_nhung.h"
#include "web/xu_ly.h"

namespace web {
namespace {

namespace mst = kainjow::mustache;

struct BoMau {
  std::map<std::string, std::unique_ptr<mst::mustache>> trang;  // parsed pages by name
};

// A first reservation for a page: one growth at most for the dashboard of a
// few hundred clients.
constexpr size_t kCoTrangDau = 64 * 1024;

// Set before the server listens and only read afterwards. Rendering reads the
// parsed tree without changing it (no lambdas are used, and every partial was
// put in place when the set was loaded), so requests may render concurrently.
std::unique_ptr<BoMau> tpl;

const DuLieuTrang kSai{false};

// Name lookup as the engine's own context does it (innermost section first,
// dotted names walked from one level), with two rules of our pages: an empty
// text reads as false, so a condition on text means "not empty"; and partials
// come from the page set, never from page data.
class NguCanh : public mst::basic_context<std::string> {
 public:
  explicit NguCanh(const DuLieuTrang* goc) { muc_.push_back(goc); }

  void push(const DuLieuTrang* d) override { muc_.push_back(d); }
  void pop() override { muc_.pop_back(); }

  const DuLieuTrang* get(const std::string& ten) const override {
    const DuLieuTrang* v = tim(ten);
    if (v != nullptr && v->is_string() && v->string_value().empty()) return &kSai;
    return v;
  }

  // Partials were put in place when the set was loaded.
  const DuLieuTrang* get_partial(const std::string&) const override { return nullptr; }

 private:
  const DuLieuTrang* tim(const std::string& ten) const {
    if (ten == ".") return muc_.back();
    size_t cham = ten.find('.');
    if (cham == std::string::npos) {
      // The common case, without a copy of the name.
      for (auto it = muc_.rbegin(); it != muc_.rend(); ++it) {
        if (const DuLieuTrang* v = (*it)->get(ten)) return v;
      }
      return nullptr;
    }
    for (auto it = muc_.rbegin(); it != muc_.rend(); ++it) {
      const DuLieuTrang* v = *it;
      size_t dau = 0;
      for (;;) {
        size_t cuoi = ten.find('.', dau);
        v = v->get(ten.substr(dau, cuoi == std::string::npos ? std::string::npos : cuoi - dau));
        if (v == nullptr || cuoi == std::string::npos) break;
        dau = cuoi + 1;
      }
      if (v != nullptr) return v;
    }
    return nullptr;
  }

  std::vector<const DuLieuTrang*> muc_;  // innermost last
};

// The engine's output sink: appends to one string, reserved once.
struct DauRa {
  std::string s;
  DauRa& operator<<(const std::string& phan) {
    s += phan;
    return *this;
  }
};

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

Loi napMau() {
  auto bo = std::make_unique<BoMau>();
  const std::string thuMuc = "web/";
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
    auto m = std::make_unique<mst::mustache>(day.giaTri);
    if (!m->is_valid()) return Loi("doc trang " + ten + " loi: " + m->error_message());
    bo->trang.emplace(ten, std::move(m));
  }
  if (bo->trang.count("style.html") == 0) return Loi("thieu trang style.html");
  tpl = std::move(bo);
  return Loi();
}

void hienTrang(TraLoi& w, const std::string& ten, const DuLieuTrang& duLieu) {
  // Rendering before napMau, or a page name the set does not hold, is a fault
  // of the program itself.
  if (!tpl || tpl->trang.count(ten) == 0) {
    w.trangThai = 500;
    return;
  }
  auto it = tpl->trang.find(ten);
  NguCanh nguCanh(&duLieu);
  DauRa ra;
  ra.s.reserve(kCoTrangDau);
  it->second->render(nguCanh, ra);
  w.trangHtml(std::move(ra.s));
}

}  // namespace web
