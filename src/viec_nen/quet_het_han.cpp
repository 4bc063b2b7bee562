/*
 * Locks expired clients, runs the quota pass at the same instant, and ends with at most one apply
 * for both. A thread repeats this until the destructor sets dung_ and wakes it. Clients whose
 * apply failed stay in choApDung, which makes a later sweep apply even when nothing new changed.
 */
#include "viec_nen/quet_het_han.h"

#include <chrono>
#include <vector>

#include "data/het_han.h"
#include "trang/nhat_ky_viec.h"
#include "viec_nen/quet_han_muc.h"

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
  const int64_t bayGio = mt.unixNanoBayGio();
  KetQua<std::vector<MayKhach>> daTat = tatMayHetHan(so, bayGio);
  // A failed save ends the sweep before the quotas and the apply, so clients already waiting also
  // wait for the next one.
  if (daTat.loi) {
    ghiViecLoi(nk, "Khoa may het han loi:", daTat.loi);
    return {0, daTat.loi};
  }
  std::vector<std::string> ids;
  for (const MayKhach& m : daTat.giaTri) {
    ghiViecMayKhach(nk, "Het han, da khoa may khach:", m.Ten, m.Id);
    ids.push_back(m.Id);
  }
  // Quotas in the same pass and the same apply; their failures are logged
  // inside and tried again at the next sweep.
  KetQua<DoiHanMuc> hanMuc = quetHanMuc(mt, so, lichSu, bayGio);
  for (const MayKhach& m : hanMuc.giaTri.daKhoa) ids.push_back(m.Id);
  for (const MayKhach& m : hanMuc.giaTri.daMo) ids.push_back(m.Id);
  // Unlocks need an apply but are not counted: 2 expired, 1 over quota and 1 unlocked give four
  // ids and a result of 3.
  const size_t soKhoa = daTat.giaTri.size() + hanMuc.giaTri.daKhoa.size();
  const bool conCho = ad.choApDung != nullptr && !ad.choApDung->trong();
  if (ids.empty() && !conCho) return {0, Loi()};
  const std::string viec =
      daTat.giaTri.empty() && !ids.empty() ? "Ap dung sau han muc thang" : "Ap dung sau het han";
  KetQua<std::string> kq = ad.apDung();
  if (kq.loi) {
    ghiViecLoi(nk, viec + " loi:", kq.loi);
    if (ad.choApDung != nullptr) ad.choApDung->them(ids);
  } else {
    ghiViec(nk, viec + ":", kq.giaTri);
    if (ad.choApDung != nullptr) ad.choApDung->xoaHet();
  }
  // A failed apply still returns the count without an error, since the locks themselves were made.
  return {soKhoa, Loi()};
}

ChayQuetHetHan::ChayQuetHetHan(platform::MoiTruong& mt, SoDangKy& so, ApDungQuet ad,
                               std::chrono::milliseconds chuKy, lich_su::LichSu* lichSu) {
  luong_ = std::thread([this, &mt, &so, ad = std::move(ad), chuKy, lichSu] {
    std::unique_lock<std::mutex> giu(mu_);
    while (!dung_) {
      // mu_ is free during the sweep, so the destructor can set dung_ meanwhile; wait_for tests it
      // before sleeping, so that stop is not missed.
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
