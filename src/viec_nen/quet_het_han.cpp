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

KetQua<size_t> quetHetHan(platform::MoiTruong& mt, SoDangKy& so, const ApDungQuet& ad,
                          lich_su::LichSu* lichSu) {
  const web::NhatKyViec nk{mt, lichSu, "", ""};
  KetQua<std::vector<MayKhach>> daTat = tatMayHetHan(so, mt.unixNanoBayGio());
  if (daTat.loi) {
    ghiViecLoi(nk, "Khoa may het han loi:", daTat.loi);
    return {0, daTat.loi};
  }
  const bool conCho = ad.choApDung != nullptr && !ad.choApDung->trong();
  if (daTat.giaTri.empty() && !conCho) return {0, Loi()};
  std::vector<std::string> ids;
  for (const MayKhach& m : daTat.giaTri) {
    ghiViecMayKhach(nk, "Het han, da khoa may khach:", m.Ten, m.Id);
    ids.push_back(m.Id);
  }
  KetQua<std::string> kq = ad.apDung();
  if (kq.loi) {
    ghiViecLoi(nk, "Ap dung sau het han loi:", kq.loi);
    if (ad.choApDung != nullptr) ad.choApDung->them(ids);
  } else {
    ghiViec(nk, "Ap dung sau het han:", kq.giaTri);
    if (ad.choApDung != nullptr) ad.choApDung->xoaHet();
  }
  return {daTat.giaTri.size(), Loi()};
}

ChayQuetHetHan::ChayQuetHetHan(platform::MoiTruong& mt, SoDangKy& so, ApDungQuet ad,
                               std::chrono::milliseconds chuKy, lich_su::LichSu* lichSu) {
  luong_ = std::thread([this, &mt, &so, ad = std::move(ad), chuKy, lichSu] {
    std::unique_lock<std::mutex> giu(mu_);
    while (!dung_) {
      giu.unlock();
      (void)quetHetHan(mt, so, ad, lichSu);  // its failures are logged inside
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
