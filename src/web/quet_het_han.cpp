/*
 * Each sweep locks the clients whose time is up, logs them one by one, then applies the
 * configuration once for the whole batch. The clock and the apply come in through MoiTruongQuet.
 * batDauQuetHetHan repeats the sweep on one background thread, pausing kChuKyQuetGiay seconds
 * after each ends.
 */
#include "web/quet_het_han.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "data/het_han.h"
#include "platform/clock.h"
#include "web/nhat_ky_viec.h"
#include "wg/ap_dung.h"

namespace web {

MoiTruongQuet moiTruongQuetThat() {
  return {[] { return platform::unixNanoBayGio(); }, [] { return apDung(); }};
}

KetQua<size_t> quetHetHan(const MoiTruongQuet& mt) {
  KetQua<std::vector<MayKhach>> khoa = khoaMayHetHan(mt.bayGioNano());
  if (khoa.loi) {
    ghiViecLoi("Khoa may het han loi:", khoa.loi);
    return {0, khoa.loi};
  }
  // With nobody newly locked, the apply is skipped.
  if (khoa.giaTri.empty()) return {0, Loi()};
  for (const MayKhach& m : khoa.giaTri) {
    ghiViecMayKhach("Het han, da khoa may khach:", m.Ten, m.Id);
  }
  KetQua<std::string> kq = mt.apDung();
  if (kq.loi) {
    ghiViecLoi("Ap dung sau het han loi:", kq.loi);
  } else {
    ghiViec("Ap dung sau het han:", kq.giaTri);
  }
  // An apply error is only logged; the returned error speaks for the locking step alone.
  return {khoa.giaTri.size(), Loi()};
}

void batDauQuetHetHan() {
  static std::once_flag motLan;
  std::call_once(motLan, [] {
    std::thread([] {
      MoiTruongQuet mt = moiTruongQuetThat();
      for (;;) {
        (void)quetHetHan(mt);  // its failures are logged inside
        std::this_thread::sleep_for(std::chrono::seconds(kChuKyQuetGiay));
      }
    }).detach();
  });
}

}  // namespace web
