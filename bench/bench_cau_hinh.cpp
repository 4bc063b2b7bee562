// Prints the cost of one password hash and of one save with a full /24 of
// clients, and with 10,000 clients (the file's size, its encoding apart). The hash should run at
// the machine's native SHA-256 speed: compare the per-block figure with `openssl speed -bytes 32
// sha256`.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/cau_hinh.h"
#include "data/mat_ma.h"
#include "data/may_khach.h"
#include "data/so_dang_ky.h"
#include "platform/moi_truong.h"

namespace {

template <typename F>
double trungBinhMs(int lan, F f) {
  auto dau = std::chrono::steady_clock::now();
  for (int i = 0; i < lan; ++i) f();
  std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - dau;
  return d.count() / lan;
}

}  // namespace

int main() {
  std::filesystem::path tam = std::filesystem::temp_directory_path() / "zekvpn-bench-cau-hinh";
  std::filesystem::remove_all(tam);
  std::filesystem::create_directories(tam);
  platform::MoiTruongThat mt;
  SoDangKy so(mt, tam.u8string());
  CauHinh& cfg = so.banGhiKhongKhoa();
  cfg.DiaChiMC = "10.0.0.1";
  cfg.KhoaRiengMC = taoCapKhoa().giaTri.Rieng;

  double bam = trungBinhMs(20, [] { bamMatKhau("mat khau thu", "ABCDEFGHJKLMNPQR"); });
  std::printf("bamMatKhau: %.2f ms (%.1f ns per SHA-256 block, 50001 blocks)\n", bam,
              bam * 1e6 / 50001);

  for (int i = 0; i < 253; ++i) themMayKhach(so, "Công ty số " + std::to_string(i), "ghi chú");
  double luu = trungBinhMs(50, [&] { so.luuCauHinh(); });
  std::printf("luuCauHinh with %zu clients: %.3f ms (flushed to disk)\n", cfg.Peers.size(), luu);

  // 10,000 clients in a /16: copies of the ones made, with fresh keys.
  cfg.MaskMang = 16;
  const MayKhach mau = cfg.Peers[0];
  for (int i = 253; i < 10000; ++i) {
    MayKhach m = mau;
    CapKhoa cap = taoCapKhoa().giaTri;
    m.Id = chuoiNgauNhien(8);
    m.Ten = "Công ty số " + std::to_string(i);
    m.KhoaRieng = cap.Rieng;
    m.KhoaCong = cap.Cong;
    int k = i - 253;
    m.DiaChiVPN = "10.0." + std::to_string(1 + k / 254) + "." + std::to_string(1 + k % 254);
    cfg.Peers.push_back(m);
  }
  size_t doDai = 0;
  double maHoa = trungBinhMs(10, [&] { doDai = maHoaCauHinh(cfg).giaTri.size(); });
  luu = trungBinhMs(10, [&] { so.luuCauHinh(); });
  std::printf(
      "luuCauHinh with %zu clients: %.3f ms (flushed to disk), of which the encoding "
      "%.3f ms; rededo.json %zu bytes\n",
      cfg.Peers.size(), luu, maHoa, doDai);
  std::filesystem::remove_all(tam);
  return 0;
}
