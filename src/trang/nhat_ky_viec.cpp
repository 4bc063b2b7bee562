/*
 * Turns one action into a single log line and, when a history is set, into a matching stored
 * event. The three public functions differ only in what they pass to ghi: whether a client is
 * named, where the detail comes from and how failure is decided. ghi flattens the texts first,
 * writes the line, and only then builds the event, so the line is written even with no history.
 */
#include "trang/nhat_ky_viec.h"

#include <vector>

#include "data/van_ban.h"

namespace web {
namespace {
constexpr size_t kIdToiDa = 64;  // ids are 8 characters; a request may send anything

// The size test must come first: on a shorter string size() - 4 would wrap round and compare would
// throw.
bool laLoi(const std::string& viec) {
  return viec.size() >= 4 && viec.compare(viec.size() - 4, 4, "loi:") == 0;
}

// The action's words without the colon that ends them in the line.
std::string tenViec(const std::string& viec) {
  return !viec.empty() && viec.back() == ':' ? viec.substr(0, viec.size() - 1) : viec;
}

void ghi(const NhatKyViec& nk, const std::string& viec, const std::string& ten,
         const std::string& id, bool coMay, const std::string& chiTiet, bool loi) {
  // The cut counts bytes and comes before the flattening; a 100-byte id keeps its first 64 and
  // gains "...".
  std::string idGon = motDong(id.size() > kIdToiDa ? id.substr(0, kIdToiDa) + "..." : id);
  std::string tenGon = motDong(ten);
  std::string chiTietGon = motDong(chiTiet);
  std::vector<std::string> phan{viec};
  if (coMay) {
    phan.push_back("\"" + tenGon + "\"");
    phan.push_back("id=" + idGon);
  }
  // Without a client the detail is added even when empty; with one, an empty detail leaves no
  // stray blank.
  if (!chiTiet.empty() || !coMay) phan.push_back(chiTietGon);
  if (!nk.taiKhoan.empty()) {
    phan.push_back("tai_khoan=" + motDong(nk.taiKhoan));
    phan.push_back("tu=" + motDong(nk.diaChi));
  }
  std::string dong;
  for (const std::string& p : phan) dong += (dong.empty() ? "" : " ") + p;
  nk.mt.ghiNhatKy({dong});
  if (nk.lichSu == nullptr) return;
  lich_su::SuKien sk;
  // Nanoseconds become whole seconds, the fraction dropped.
  sk.thoiDiem = nk.mt.unixNanoBayGio() / 1000000000;
  sk.diaChi = nk.diaChi;
  sk.taiKhoan = nk.taiKhoan;
  sk.viec = tenViec(viec);
  if (coMay) {
    sk.tenMay = tenGon;
    sk.idMay = idGon;
  }
  sk.ketQua = chiTietGon;
  sk.loi = loi;
  nk.lichSu->ghiSuKien(sk);
}

}  // namespace

void ghiViecMayKhach(const NhatKyViec& nk, const std::string& viec, const std::string& ten,
                     const std::string& id, const std::string& chiTiet) {
  ghi(nk, viec, ten, id, true, chiTiet, laLoi(viec));
}

void ghiViecLoi(const NhatKyViec& nk, const std::string& viec, const Loi& loi) {
  ghi(nk, viec, "", "", false, loi.text(), true);
}

void ghiViec(const NhatKyViec& nk, const std::string& viec, const std::string& chiTiet) {
  ghi(nk, viec, "", "", false, chiTiet, laLoi(viec));
}

}  // namespace web
