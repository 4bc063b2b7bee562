/*
 * Runs one apply on its own thread: the constructor sets the mark, the thread clears it, and the
 * destructor joins.
 */
#include "viec_nen/ap_dung_dau.h"

#include <utility>

namespace viec_nen {

ApDungDau::ApDungDau(DieuKhienWG& wg, ApDung apDung, BaoLoi baoLoi) {
  wg.datApDungDau(true);
  luong_ = std::thread([&wg, apDung = std::move(apDung), baoLoi = std::move(baoLoi)] {
    Loi loi = apDung();
    // Cleared before the report, so baoLoi runs with the mark already off.
    wg.datApDungDau(false);
    if (loi && baoLoi) baoLoi(loi);
  });
}

ApDungDau::ApDungDau(DieuKhienWG& wg, BaoLoi baoLoi)
    : ApDungDau(
          wg, [&wg] { return wg.apDung().loi; }, std::move(baoLoi)) {}

ApDungDau::~ApDungDau() { luong_.join(); }

}  // namespace viec_nen
