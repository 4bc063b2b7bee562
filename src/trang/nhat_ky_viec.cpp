/*
 * Writes one activity log line per action and, when a history is present, stores the action there
 * as an event too. The public functions pass their details through motDong, build the line's
 * middle fields and an event holding the result, and hand both to ghi. That adds who acted, writes
 * the line, then completes the event with time, address, account and action.
 */
#include "trang/nhat_ky_viec.h"

#include <vector>

#include "data/may_khach.h"
#include "data/van_ban.h"

namespace web {
namespace {

bool laLoi(const std::string& viec) {
  // The length test comes first: for a shorter text size() - 4 would wrap and compare would throw.
  return viec.size() >= 4 && viec.compare(viec.size() - 4, 4, "loi:") == 0;
}

// The action's words without the colon that ends them in the line.
std::string tenViec(const std::string& viec) {
  return !viec.empty() && viec.back() == ':' ? viec.substr(0, viec.size() - 1) : viec;
}

// s in double quotes, a quote or backslash inside escaped.
std::string trongNgoacKep(const std::string& s) {
  std::string ra = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') ra += '\\';
    ra += c;
  }
  return ra + "\"";
}

// An account's name as one field of a line: as it is while that reads
// unambiguously.
std::string tenTaiKhoan(const std::string& ten) {
  // An empty name is quoted too, so its field still shows in the line.
  const bool can = ten.empty() || coKhoangTrang(ten) || ten.find_first_of("\"\\") != ten.npos;
  return can ? trongNgoacKep(ten) : ten;
}

// One action: `viec`, the fields giua, who acted; sk its event without who,
// when and what.
void ghi(const NhatKyViec& nk, const std::string& viec, const std::vector<std::string>& giua,
         lich_su::SuKien sk) {
  std::vector<std::string> phan{viec};
  phan.insert(phan.end(), giua.begin(), giua.end());
  if (!nk.taiKhoan.empty()) {
    phan.push_back("tai_khoan=" + tenTaiKhoan(motDong(nk.taiKhoan)));
    phan.push_back("tu=" + motDong(nk.diaChi));
  }
  std::string dong;
  for (const std::string& p : phan) dong += (dong.empty() ? "" : " ") + p;
  nk.mt.ghiNhatKy({dong});
  if (nk.lichSu == nullptr) return;
  sk.thoiDiem = nk.mt.unixNanoBayGio() / 1000000000;
  sk.diaChi = nk.diaChi;
  sk.taiKhoan = nk.taiKhoan;
  sk.viec = tenViec(viec);
  // Either sign is enough: ghiViecLoi sets the flag itself, the others rely on the ending, so
  // "Khoa may khach loi:" counts as failed and "Khoa may khach:" does not.
  sk.loi = sk.loi || laLoi(viec);
  nk.lichSu->ghiSuKien(sk);
}

lich_su::SuKien suKien(const std::string& ketQua, bool loi = false) {
  lich_su::SuKien sk;
  sk.ketQua = ketQua;
  sk.loi = loi;
  return sk;
}

}  // namespace

void ghiViecMayKhach(const NhatKyViec& nk, const std::string& viec, const std::string& ten,
                     const std::string& id, const std::string& chiTiet) {
  // A longer id is cut before it reaches the line and the event; the dots show that it was.
  std::string idGon = motDong(id.size() > kDoDaiIdToiDa ? id.substr(0, kDoDaiIdToiDa) + "..." : id);
  lich_su::SuKien sk = suKien(motDong(chiTiet));
  sk.tenMay = motDong(ten);
  sk.idMay = idGon;
  std::vector<std::string> giua{trongNgoacKep(sk.tenMay), "id=" + idGon};
  if (!chiTiet.empty()) giua.push_back(sk.ketQua);
  ghi(nk, viec, giua, sk);
}

void ghiViecTaiKhoan(const NhatKyViec& nk, const std::string& viec, const std::string& ten,
                     const std::string& chiTiet) {
  const std::string tenGon = motDong(ten), chiTietGon = motDong(chiTiet);
  std::vector<std::string> giua{tenTaiKhoan(tenGon)};
  if (!chiTiet.empty()) giua.push_back(chiTietGon);
  // The event's taiKhoan is overwritten in ghi with the account that acted, so the one acted on
  // leads the result text.
  ghi(nk, viec, giua, suKien(chiTiet.empty() ? tenGon : tenGon + " " + chiTietGon));
}

void ghiViecLoi(const NhatKyViec& nk, const std::string& viec, const Loi& loi) {
  const std::string chiTiet = motDong(loi.text());
  ghi(nk, viec, {chiTiet}, suKien(chiTiet, true));
}

void ghiViec(const NhatKyViec& nk, const std::string& viec, const std::string& chiTiet) {
  const std::string chiTietGon = motDong(chiTiet);
  ghi(nk, viec, {chiTietGon}, suKien(chiTietGon));
}

}  // namespace web
