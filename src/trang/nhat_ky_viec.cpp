#include "trang/nhat_ky_viec.h"

#include "data/van_ban.h"

namespace web {
namespace {
constexpr size_t kIdToiDa = 64;  // ids are 8 characters; a request may send anything
}

void ghiViecMayKhach(platform::MoiTruong& mt, const std::string& viec, const std::string& ten,
                     const std::string& id, const std::string& chiTiet) {
  std::string idGon = id.size() > kIdToiDa ? id.substr(0, kIdToiDa) + "..." : id;
  std::string tenGon = "\"" + motDong(ten) + "\"";
  if (chiTiet.empty()) {
    mt.ghiNhatKy({viec, tenGon, "id=" + motDong(idGon)});
  } else {
    mt.ghiNhatKy({viec, tenGon, "id=" + motDong(idGon), motDong(chiTiet)});
  }
}

void ghiViecLoi(platform::MoiTruong& mt, const std::string& viec, const Loi& loi) {
  ghiViec(mt, viec, loi.text());
}

void ghiViec(platform::MoiTruong& mt, const std::string& viec, const std::string& chiTiet) {
  mt.ghiNhatKy({viec, motDong(chiTiet)});
}

}  // namespace web
