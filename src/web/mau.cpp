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
  std::map<std::string, DuLieuTrang> phan;                      // their source, for partials
};

// Set before the server listens and only read afterwards. Rendering reads the
// parsed tree without changing it (no lambdas are used, and every partial was
// checked when the set was loaded), so requests may render concurrently.
std::unique_ptr<BoMau> tpl;

const DuLieuTrang kSai{false};

// Name lookup as the engine's own context does it (innermost section first,
// dotted names walked from one level), with two rules of our pages: an empty
// text reads as false, so a condition on text means "not empty"; and partials
// come from the page set, never from page data.
class NguCanh : public mst::basic_context<std::string> {
 public:
  NguCanh(const DuLieuTrang* goc, const BoMau& bo) : bo_(bo) { muc_.push_back(goc); }

  void push(const DuLieuTrang* d) override { muc_.insert(muc_.begin(), d); }
  void pop() override { muc_.erase(muc_.begin()); }

  const DuLieuTrang* get(const std::string& ten) const override {
    const DuLieuTrang* v = tim(ten);
    if (v != nullptr && v->is_string() && v->string_value().empty()) return &kSai;
    return v;
  }

  const DuLieuTrang* get_partial(const std::string& ten) const override {
    auto it = bo_.phan.find(ten);
    return it == bo_.phan.end() ? nullptr : &it->second;
  }

 private:
  const DuLieuTrang* tim(const std::string& ten) const {
    if (ten == ".") return muc_.front();
    std::vector<std::string> phan;
    size_t dau = 0;
    for (size_t i = 0; i <= ten.size(); ++i) {
      if (i == ten.size() || ten[i] == '.') {
        phan.push_back(ten.substr(dau, i - dau));
        dau = i + 1;
      }
    }
    for (const DuLieuTrang* muc : muc_) {
      const DuLieuTrang* v = muc;
      for (const std::string& p : phan) {
        v = v->get(p);
        if (v == nullptr) break;
      }
      if (v != nullptr) return v;
    }
    return nullptr;
  }

  const BoMau& bo_;
  std::vector<const DuLieuTrang*> muc_;
};

}  // namespace

Loi napMau() {
  auto bo = std::make_unique<BoMau>();
  const std::string thuMuc = "web/";
  for (size_t i = 0; i < kSoFileMau; ++i) {
    std::string duongDan = kFileMau[i].ten;
    if (duongDan.compare(0, thuMuc.size(), thuMuc) != 0) continue;
    std::string ten = duongDan.substr(thuMuc.size());
    std::string nguon(reinterpret_cast<const char*>(kFileMau[i].duLieu), kFileMau[i].doDai);
    auto m = std::make_unique<mst::mustache>(nguon);
    if (!m->is_valid()) return Loi("doc trang " + ten + " loi: " + m->error_message());
    bo->phan.emplace(ten, DuLieuTrang(nguon));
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
  NguCanh nguCanh(&duLieu, *tpl);
  w.trangHtml(it->second->render(nguCanh));
}

}  // namespace web
