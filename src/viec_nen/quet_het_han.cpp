#include "viec_nen/quet_het_han.h"

#include <chrono>
#include <vector>

#include "data/het_han.h"
#include "platform/clock.h"
#include "trang/nhat_ky_viec.h"

namespace viec_nen {

using web::ghiViec;
using web::ghiViecLoi;
using web::ghiViecMayKhach;

MoiTruongQuet moiTruongQuetThat(DieuKhienWG& wg) {
  return {[] { return platform::unixNanoBayGio(); }, [&wg] { return wg.apDung(); },
          &wg.hetHanChoApDung()};
}

KetQua<size_t> quetHetHan(SoDangKy& so, const MoiTruongQuet& mt) {
  KetQua<std::vector<MayKhach>> daTat = tatMayHetHan(so, mt.bayGioNano());
  if (daTat.loi) {
    ghiViecLoi("Khoa may het han loi:", daTat.loi);
    return {0, daTat.loi};
  }
  const bool conCho = mt.choApDung != nullptr && !mt.choApDung->trong();
  if (daTat.giaTri.empty() && !conCho) return {0, Loi()};
  std::vector<std::string> ids;
  for (const MayKhach& m : daTat.giaTri) {
    ghiViecMayKhach("Het han, da khoa may khach:", m.Ten, m.Id);
    ids.push_back(m.Id);
  }
  KetQua<std::string> kq = mt.apDung();
  if (kq.loi) {
    ghiViecLoi("Ap dung sau het han loi:", kq.loi);
    if (mt.choApDung != nullptr) mt.choApDung->them(ids);
  } else {
    ghiViec("Ap dung sau het han:", kq.giaTri);
    if (mt.choApDung != nullptr) mt.choApDung->xoaHet();
  }
  return {daTat.giaTri.size(), Loi()};
}

ChayQuetHetHan::ChayQuetHetHan(SoDangKy& so, MoiTruongQuet mt) {
  luong_ = std::thread([this, &so, mt = std::move(mt)] {
    std::unique_lock<std::mutex> giu(mu_);
    while (!dung_) {
      giu.unlock();
      (void)quetHetHan(so, mt);  // its failures are logged inside
      giu.lock();
      cv_.wait_for(giu, std::chrono::seconds(kChuKyQuetGiay), [this] { return dung_; });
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
