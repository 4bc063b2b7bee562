#include "data/ma_du_phong.h"

#include "data/mat_ma.h"

namespace {

// The code as hashed: what was typed without dashes and blanks.
std::string chuanHoa(const std::string& ma) {
  std::string ra;
  for (char c : ma) {
    if (c != '-' && c != ' ') ra.push_back(c);
  }
  return ra;
}

}  // namespace

std::vector<std::string> taoMaDuPhong(size_t n) {
  std::vector<std::string> ra;
  for (size_t i = 0; i < n; ++i) {
    std::string ma = chuoiNgauNhien(10);
    ra.push_back(ma.substr(0, 5) + "-" + ma.substr(5));
  }
  return ra;
}

std::string bamMaDuPhong(const std::string& ma) {
  std::string salt = chuoiNgauNhien(16);
  return salt + ":" + bamMatKhau(chuanHoa(ma), salt);
}

std::optional<size_t> timMaDuPhong(const std::vector<std::string>& daBam, const std::string& ma) {
  std::string goc = chuanHoa(ma);
  // A code is ten characters; anything else is not hashed at all.
  if (goc.size() != 10) return std::nullopt;
  for (size_t i = 0; i < daBam.size(); ++i) {
    size_t hai = daBam[i].find(':');
    if (hai == std::string::npos) continue;
    if (kiemTraMatKhau(goc, daBam[i].substr(0, hai), daBam[i].substr(hai + 1))) return i;
  }
  return std::nullopt;
}
