/*
 * Builds the dashboard's figures as shared, read-only maps and looks up one client's month in
 * them.
 */
#include "lich_su/dung_thang.h"
#include "lich_su/lich_su.h"

namespace lich_su {

std::shared_ptr<const SoLieuBang> LichSu::soLieuBang(int64_t tu) {
  auto b = std::make_shared<SoLieuBang>();
  b->lanCuoi = std::make_shared<const std::map<std::string, int64_t>>(lanCuoiThay());
  b->thang = std::make_shared<const std::map<std::string, LuuLuong>>(tongTuDauThang(tu));
  return b;
}

std::optional<int64_t> SoLieuBang::thangCua(const std::string& id) const {
  auto it = thang->find(id);
  // A client whose entry holds no traffic either way gives the same answer as one without an
  // entry.
  if (it == thang->end() || (it->second.nhan == 0 && it->second.gui == 0)) return std::nullopt;
  return tongHaiChieu(it->second);
}

}  // namespace lich_su
