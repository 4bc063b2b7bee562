#include "lich_su/dung_thang.h"
#include "lich_su/lich_su.h"

namespace lich_su {

std::shared_ptr<const SoLieuBang> LichSu::soLieuBang(int64_t tu) {
  auto b = std::make_shared<SoLieuBang>();
  b->lanCuoi = std::make_shared<const std::map<std::string, int64_t>>(lanCuoiThay());
  b->thang = dungTuDauThang(this, tu);
  return b;
}

}  // namespace lich_su
