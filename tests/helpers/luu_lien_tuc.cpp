// Saves the configuration over and over (adding and removing a client) until
// it is killed. Used to show that a save interrupted at any moment leaves a
// file that loads.
#include <cstdio>

#include "data/cau_hinh.h"
#include "data/may_khach.h"
#include "data/so_dang_ky.h"
#include "platform/moi_truong.h"

int main() {
  platform::MoiTruongThat mt;
  SoDangKy so(mt, thuMucDuLieu());
  if (Loi loi = so.napCauHinh()) {
    std::fprintf(stderr, "%s\n", loi.text().c_str());
    return 1;
  }
  std::puts("san sang");
  std::fflush(stdout);
  for (;;) {
    KetQua<MayKhach> m = themMayKhach(so, "Công ty gián đoạn", "ghi chú");
    if (m.loi) return 2;
    if (xoaMayKhach(so, m.giaTri.Id)) return 3;
  }
}
