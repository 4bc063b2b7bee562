#include "data/phan_tich_json.h"

#include <cstddef>

using json = nlohmann::ordered_json;

namespace {

// The library's text without its "[json.exception.parse_error.101] " tag.
std::string boTheLoi(std::string s) {
  if (!s.empty() && s[0] == '[') {
    size_t p = s.find("] ");
    if (p != std::string::npos) s = s.substr(p + 2);
  }
  return s;
}

// A first pass that only counts nesting and keeps the first error, so the
// tree is built only from text known to be sound and shallow.
class KiemTraSau : public nlohmann::json_sax<json> {
 public:
  Loi loi;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool key(string_t&) override { return true; }
  bool start_object(std::size_t) override { return vao(); }
  bool start_array(std::size_t) override { return vao(); }
  bool end_object() override { return ra(); }
  bool end_array() override { return ra(); }
  bool parse_error(std::size_t, const std::string&, const json::exception& e) override {
    loi = Loi(boTheLoi(e.what()));
    return false;
  }

 private:
  int sau_ = 0;

  bool vao() {
    if (++sau_ <= kDoSauJsonToiDa) return true;
    loi = Loi("long nhau qua " + std::to_string(kDoSauJsonToiDa) + " tang");
    return false;
  }
  bool ra() {
    --sau_;
    return true;
  }
};

}  // namespace

Loi phanTichJson(const std::string& bytes, json& ra) {
  KiemTraSau kiemTra;
  if (!json::sax_parse(bytes, &kiemTra)) {
    return kiemTra.loi ? kiemTra.loi : Loi("JSON khong doc duoc");
  }
  // Without exceptions: a failure the first pass missed gives a discarded value.
  ra = json::parse(bytes, nullptr, false);
  if (ra.is_discarded()) return Loi("JSON khong doc duoc");
  return Loi();
}
