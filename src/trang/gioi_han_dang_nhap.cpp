/*
 * Keeps a failure count, a wait and a last-try time per key in one mutex-guarded map. xinThu books
 * a failure before the password is checked, and thanhCong erases the entry when the login was
 * right, so an attempt that never reports back stays counted. A full table gives up its least
 * recently tried key for a new one.
 */
#include "trang/gioi_han_dang_nhap.h"

#include <algorithm>

namespace web {

GioiHanDangNhap::GioiHanDangNhap(platform::MoiTruong& mt, size_t soDiaChiToiDa)
    : mt_(mt), toiDa_(soDiaChiToiDa == 0 ? 1 : soDiaChiToiDa) {}

// With kSoLanMien at 5, n = 4 waits nothing, n = 5 gives 1 s, n = 8 gives 8 s and n = 10 gives 32
// s; from n = 11 the cap is returned before the shift, which a large n would overflow.
int64_t GioiHanDangNhap::thoiGianCho(int n) {
  if (n < kSoLanMien) return 0;
  int mu = n - kSoLanMien;
  if (mu >= 6) return kChoToiDaNs;  // 2^6 s is past the cap already
  int64_t cho = kChoDauNs << mu;
  return cho < kChoToiDaNs ? cho : kChoToiDaNs;
}

int64_t GioiHanDangNhap::xinThu(const std::string& khoa) {
  return xinThu(std::vector<std::string>{khoa});
}

int64_t GioiHanDangNhap::xinThu(const std::vector<std::string>& cac) {
  int64_t bayGio = mt_.donDieuNano();
  std::lock_guard<std::mutex> giu(mu_);
  std::vector<Muc*> ds;
  int64_t cho = 0;
  for (const std::string& khoa : cac) {
    auto it = muc_.find(khoa);
    if (it == muc_.end()) {
      // The keys of this attempt are spared because ds may already point at their entries:
      // inserting into a std::map leaves those pointers valid, erasing an entry would not.
      if (muc_.size() >= toiDa_) nhuongChoKhongKhoa(cac);
      it = muc_.emplace(khoa, Muc()).first;
    }
    Muc& m = it->second;
    m.lanCuoi = bayGio;  // a refused key stays among the recent ones
    if (bayGio < m.choDen && m.choDen - bayGio > cho) cho = m.choDen - bayGio;
    ds.push_back(&m);
  }
  if (cho > 0) return cho;
  for (Muc* m : ds) {
    // Stops at 69, well past the capped wait, so the counter cannot overflow.
    if (m->soLanSai < kSoLanMien + 64) ++m->soLanSai;
    m->choDen = bayGio + thoiGianCho(m->soLanSai);
  }
  return 0;
}

void GioiHanDangNhap::thanhCong(const std::string& khoa) {
  thanhCong(std::vector<std::string>{khoa});
}

void GioiHanDangNhap::thanhCong(const std::vector<std::string>& cac) {
  std::lock_guard<std::mutex> giu(mu_);
  for (const std::string& khoa : cac) muc_.erase(khoa);
}

int64_t GioiHanDangNhap::conCho(const std::string& khoa) {
  return conCho(std::vector<std::string>{khoa});
}

int64_t GioiHanDangNhap::conCho(const std::vector<std::string>& cac) {
  int64_t bayGio = mt_.donDieuNano();
  std::lock_guard<std::mutex> giu(mu_);
  int64_t cho = 0;
  for (const std::string& khoa : cac) {
    auto it = muc_.find(khoa);
    // An unknown key waits nothing and gets no entry here.
    if (it != muc_.end() && it->second.choDen - bayGio > cho) cho = it->second.choDen - bayGio;
  }
  return cho;
}

int GioiHanDangNhap::soLanSai(const std::string& khoa) {
  std::lock_guard<std::mutex> giu(mu_);
  auto it = muc_.find(khoa);
  return it == muc_.end() ? 0 : it->second.soLanSai;
}

size_t GioiHanDangNhap::soDiaChi() {
  std::lock_guard<std::mutex> giu(mu_);
  return muc_.size();
}

void GioiHanDangNhap::xoaHet() {
  std::lock_guard<std::mutex> giu(mu_);
  muc_.clear();
}

// A linear scan: it runs only when the table is full, and costs far less
// than the password hash of a login.
void GioiHanDangNhap::nhuongChoKhongKhoa(const std::vector<std::string>& giu) {
  auto cu = muc_.end();
  for (auto it = muc_.begin(); it != muc_.end(); ++it) {
    if (std::find(giu.begin(), giu.end(), it->first) != giu.end()) continue;
    if (cu == muc_.end() || it->second.lanCuoi < cu->second.lanCuoi) cu = it;
  }
  if (cu != muc_.end()) muc_.erase(cu);
}

}  // namespace web
