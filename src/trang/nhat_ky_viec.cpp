#include "trang/nhat_ky_viec.h"

#include "data/van_ban.h"
#include "platform/nhat_ky.h"

namespace web {
namespace {
constexpr size_t kIdToiDa = 64;  // ids are 8 characters; a request may send anything
}

void ghiViecMayKhach(const std::string& viec, const std::string& ten, const std::string& id,
                     const std::string& chiTiet) {
  std::string idGon = id.size() > kIdToiDa ? id.substr(0, kIdToiDa) + "..." : id;
  std::string tenGon = "\"" + motDong(ten) + "\"";
  if (chiTiet.empty()) {
    platform::ghiNhatKy({viec, tenGon, "id=" + motDong(idGon)});
  } else {
    platform::ghiNhatKy({viec, tenGon, "id=" + motDong(idGon), motDong(chiTiet)});
  }
}

void ghiViecLoi(const std::string& viec, const Loi& loi) { ghiViec(viec, loi.text()); }

void ghiViec(const std::string& viec, const std::string& chiTiet) {
  platform::ghiNhatKy({viec, motDong(chiTiet)});
}

}  // namespace web
