#include "viec_nen/quet_het_han.h"

#include <chrono>
#include <vector>

#include "data/het_han.h"
#include "trang/nhat_ky_viec.h"

namespace viec_nen {

using web::ghiViec;
using web::ghiViecLoi;
using web::ghiViecMayKhach;

ApDungQuet apDungQuetCua(DieuKhienWG& wg) {
  return {[&wg] { return wg.apDung(); }, &wg.hetHanChoApDung()};
}

KetQua<size_t> quetHetHan(platform::MoiTruong& mt, SoDangKy& so, const ApDungQuet& ad) {
  KetQua<std::vector<MayKhach>> daTat = tatMayHetHan(so, mt.unixNanoBayGio());
  if (daTat.loi) {
    ghiViecLoi(mt, "Khoa may het han loi:", daTat.loi);
    return {0, daTat.loi};
  }
  const bool conCho = ad.choApDung != nullptr && !ad.choApDung->trong();
  if (daTat.giaTri.empty() && !conCho) return {0, Loi()};
  std::vector<std::string> ids;
  for (const MayKhach& m : daTat.giaTri) {
    ghiViecMayKhach(mt, "Het han, da khoa may khach:", m.Ten, m.Id);
    ids.push_back(m.Id);
  }
  KetQua<std::string> kq = ad.apDung();
  if (kq.loi) {
    ghiViecLoi(mt, "Ap dung sau het han loi:", kq.loi);
    if (ad.choApDung != nullptr) ad.choApDung->them(ids);
  } else {
    ghiViec(mt, "Ap dung sau het han:", kq.giaTri);
    if (ad.choApDung != nullptr) ad.choApDung->xoaHet();
  }
  return {daTat.giaTri.size(), Loi()};
}

ChayQuetHetHan::ChayQuetHetHan(platform::MoiTruong& mt, SoDangKy& so, ApDungQuet ad,
                               std::chrono::milliseconds chuKy) {
  luong_ = std::thread([this, &mt, &so, ad = std::move(ad), chuKy] {
    std::unique_lock<std::mutex> giu(mu_);
    while (!dung_) {
      giu.unlock();
      (void)quetHetHan(mt, so, ad);  // its failures are logged inside
      giu.lock();
      cv_.wait_for(giu, chuKy, [this] { return dung_; });
    }
  });
}

ChayQuetHetHan::~ChayQuetHetHan() {
  {
    std::lock_guard<std::mutex> giu(mu_);
    dung_ = true;
  }
  cv_.notify_all();
  luong_.join();
}

}  // namespace viec_nen
