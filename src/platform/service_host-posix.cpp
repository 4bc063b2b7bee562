// Stand-in for the service side, for development on Linux: a process that
// the stand-in manager started carries its marker variable; controls arrive
// as signals (SIGTERM stop, SIGUSR1 interrogate, SIGHUP shutdown) and status
// reports go to the service's status file.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/service_host.h"
#include "platform/service_standin-posix.h"

namespace platform {
namespace {

struct PhienDichVu : NoiBaoTrangThai {
  std::string ten;
  LuongYeuCau yeuCau;
  std::mutex mu;  // guards cuoi
  TrangThaiDichVu cuoi;

  void bao(const TrangThaiDichVu& t) override {
    std::lock_guard<std::mutex> k(mu);
    cuoi = t;
    standin::ghiTrangThai(ten, t, getpid());
  }
};

// SIGUSR2 only ends the signal task.
sigset_t tinHieuDieuKhien() {
  sigset_t s;
  sigemptyset(&s);
  for (int so : {SIGTERM, SIGUSR1, SIGHUP, SIGUSR2}) sigaddset(&s, so);
  return s;
}

void nhanTinHieu(PhienDichVu* p) {
  sigset_t s = tinHieuDieuKhien();
  for (;;) {
    int so = 0;
    if (sigwait(&s, &so) != 0 || so == SIGUSR2) return;
    YeuCauDieuKhien y;
    y.lenh = so == SIGTERM ? dv::kLenhDung : so == SIGHUP ? dv::kLenhTatMay : dv::kLenhHoiTinh;
    {
      std::lock_guard<std::mutex> k(p->mu);
      y.hienTai = p->cuoi;
    }
    p->yeuCau.gui(y);
  }
}

}  // namespace

KetQua<bool> laTienTrinhDichVu() {
  const char* ten = std::getenv(standin::kBienDichVu);
  return {ten != nullptr && *ten != 0, Loi()};
}

Loi chayBoDieuPhoi(const std::string& ten, XuLyDichVu& xuLy) {
  const char* danhDau = std::getenv(standin::kBienDichVu);
  if (danhDau == nullptr || ten != danhDau) {
    return Loi(
        "chay bo dieu phoi dich vu " + ten + ": tien trinh khong do trinh quan ly dich vu bat",
        1063);
  }
  // Blocked before any task starts, so every later task inherits the mask
  // and only the signal task receives them.
  sigset_t s = tinHieuDieuKhien();
  pthread_sigmask(SIG_BLOCK, &s, nullptr);
  PhienDichVu p;
  p.ten = ten;
  std::thread tinHieu(nhanTinHieu, &p);
  KetQuaThucThi kq = xuLy.Execute({ten}, p.yeuCau, p);
  p.yeuCau.dong();
  pthread_kill(tinHieu.native_handle(), SIGUSR2);
  tinHieu.join();
  TrangThaiDichVu cuoi;
  cuoi.trangThai = dv::kDaDung;
  cuoi.maThoat = kq.maRieng ? 1066 : kq.maThoat;  // ERROR_SERVICE_SPECIFIC_ERROR
  cuoi.maThoatRieng = kq.maRieng ? kq.maThoat : 0;
  p.bao(cuoi);
  return Loi();
}

}  // namespace platform
