#include "trang/gioi_han_dang_nhap.h"

namespace web {

GioiHanDangNhap::GioiHanDangNhap(std::function<int64_t()> dongHo, size_t soDiaChiToiDa)
    : dongHo_(std::move(dongHo)), toiDa_(soDiaChiToiDa == 0 ? 1 : soDiaChiToiDa) {}

int64_t GioiHanDangNhap::thoiGianCho(int n) {
  if (n < kSoLanMien) return 0;
  int mu = n - kSoLanMien;
  if (mu >= 6) return kChoToiDaNs;  // 2^6 s is past the cap already
  int64_t cho = kChoDauNs << mu;
  return cho < kChoToiDaNs ? cho : kChoToiDaNs;
}

int64_t GioiHanDangNhap::xinThu(const std::string& khoa) {
  int64_t bayGio = dongHo_();
  std::lock_guard<std::mutex> khoaMu(mu_);
  auto it = muc_.find(khoa);
  if (it == muc_.end()) {
    if (muc_.size() >= toiDa_) nhuongChoKhongKhoa();
    it = muc_.emplace(khoa, Muc()).first;
  }
  Muc& m = it->second;
  m.lanCuoi = bayGio;  // a refused address stays among the recent ones
  if (bayGio < m.choDen) return m.choDen - bayGio;
  if (m.soLanSai < kSoLanMien + 64) ++m.soLanSai;
  m.choDen = bayGio + thoiGianCho(m.soLanSai);
  return 0;
}

void GioiHanDangNhap::thanhCong(const std::string& khoa) {
  std::lock_guard<std::mutex> khoaMu(mu_);
  muc_.erase(khoa);
}

int64_t GioiHanDangNhap::conCho(const std::string& khoa) {
  int64_t bayGio = dongHo_();
  std::lock_guard<std::mutex> khoaMu(mu_);
  auto it = muc_.find(khoa);
  if (it == muc_.end() || bayGio >= it->second.choDen) return 0;
  return it->second.choDen - bayGio;
}

int GioiHanDangNhap::soLanSai(const std::string& khoa) {
  std::lock_guard<std::mutex> khoaMu(mu_);
  auto it = muc_.find(khoa);
  return it == muc_.end() ? 0 : it->second.soLanSai;
}

size_t GioiHanDangNhap::soDiaChi() {
  std::lock_guard<std::mutex> khoaMu(mu_);
  return muc_.size();
}

void GioiHanDangNhap::xoaHet() {
  std::lock_guard<std::mutex> khoaMu(mu_);
  muc_.clear();
}

// Drops the address tried least recently. A linear scan: it runs only when
// the table is full, and costs far less than the password hash of a login.
void GioiHanDangNhap::nhuongChoKhongKhoa() {
  auto cu = muc_.begin();
  for (auto it = muc_.begin(); it != muc_.end(); ++it) {
    if (it->second.lanCuoi < cu->second.lanCuoi) cu = it;
  }
  if (cu != muc_.end()) muc_.erase(cu);
}

}  // namespace web
