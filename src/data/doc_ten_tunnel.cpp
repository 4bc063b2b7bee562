#include "data/doc_ten_tunnel.h"

#include <nlohmann/json.hpp>

#include "data/kiem_tra_cau_hinh.h"
#include "platform/url.h"

using json = nlohmann::ordered_json;

namespace {

// Walks the text without building a tree (no depth or size is a danger) and
// keeps the last top-level member of that name.
class TimTen : public nlohmann::json_sax<json> {
 public:
  std::optional<std::string> ten;

  bool null() override { return giaTri(false, nullptr); }
  bool boolean(bool) override { return giaTri(true, nullptr); }
  bool number_integer(number_integer_t) override { return giaTri(true, nullptr); }
  bool number_unsigned(number_unsigned_t) override { return giaTri(true, nullptr); }
  bool number_float(number_float_t, const string_t&) override { return giaTri(true, nullptr); }
  bool string(string_t& s) override { return giaTri(true, &s); }
  bool binary(binary_t&) override { return giaTri(true, nullptr); }
  bool key(string_t& k) override {
    if (sau_ == 1) laTen_ = platform::thuongAscii(k) == "ten_tunnel";
    return true;
  }
  bool start_object(std::size_t) override { return vao(); }
  bool start_array(std::size_t) override { return vao(); }
  bool end_object() override { return ra(); }
  bool end_array() override { return ra(); }
  bool parse_error(std::size_t, const std::string&, const json::exception&) override {
    return false;
  }

 private:
  int sau_ = 0;
  bool laTen_ = false;

  // A value at the top object's level ends a member: of that name, a string
  // sets the name, null leaves it, anything else spoils it.
  bool giaTri(bool doi, const std::string* s) {
    if (sau_ == 1 && laTen_ && doi) {
      ten = s ? std::optional<std::string>(*s) : std::nullopt;
    }
    if (sau_ == 1) laTen_ = false;
    return true;
  }
  bool vao() {
    (void)giaTri(true, nullptr);
    ++sau_;
    return true;
  }
  bool ra() {
    --sau_;
    return true;
  }
};

}  // namespace

std::optional<std::string> docTenTunnel(const std::string& bytes) {
  TimTen tim;
  (void)json::sax_parse(bytes, &tim);
  if (tim.ten && laTenTunnelHopLe(*tim.ten)) return tim.ten;
  return std::nullopt;
}
