// Prints the dashboard's own work for 253 clients: everything a load of "/"
// does apart from its status child process (the copy and sort of the clients,
// the rows, the installer folder, the page), with the parts on their own.
//
//   build/linux/bench_bang [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "data/cau_hinh.h"
#include "data/may_khach.h"
#include "data/so_dang_ky.h"
#include "platform/moi_truong.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"
#include "wg/trang_thai.h"

namespace fs = std::filesystem;

namespace {

struct TrungVi {
  double ms;     // wall clock
  double cpuMs;  // processor time of this process (on a busy machine, the steadier)
};

// Medians of n runs, in milliseconds.
template <typename F>
TrungVi trungViMs(int n, F f) {
  std::vector<double> t, cpu;
  for (int i = 0; i < n; ++i) {
    std::clock_t c = std::clock();
    auto dau = std::chrono::steady_clock::now();
    f();
    t.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - dau).count());
    cpu.push_back(1000.0 * static_cast<double>(std::clock() - c) / CLOCKS_PER_SEC);
  }
  std::sort(t.begin(), t.end());
  std::sort(cpu.begin(), cpu.end());
  return {t[t.size() / 2], cpu[cpu.size() / 2]};
}

std::string khoa(int i) {
  std::string k = "PEER" + std::to_string(i);
  k.resize(43, 'A');
  return k + "=";
}

// Names as an office types them: accented, mixed case, not in order.
std::string ten(int i) {
  static const char* const kTen[] = {"Công ty Minh Phát", "Cửa hàng Hoa Mai",  "Văn phòng Hà Nội",
                                     "Đại lý Bình Dương", "chi nhánh Ẩn Danh", "Xưởng Số"};
  return std::string(kTen[(i * 7) % 6]) + " " + std::to_string((i * 37) % 253);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 300;
  fs::path tam = fs::temp_directory_path() / "zekvpn-bench-bang";
  fs::remove_all(tam);
  fs::create_directories(tam);
#ifdef _WIN32
  _putenv_s("ProgramData", tam.u8string().c_str());
#else
  setenv("ProgramData", tam.c_str(), 1);
#endif
  platform::MoiTruongThat mt;
  SoDangKy so(mt, (tam / "RED-EDO").u8string());
  DieuKhienWG wg(mt, so);
  web::UngDungWeb ud(mt, so, wg);
  CauHinh& cfg = so.banGhiKhongKhoa();
  if (Loi loi = ud.napMau()) {
    std::fprintf(stderr, "%s\n", loi.text().c_str());
    return 1;
  }
  std::string dump = "SERVERPRIVATEKEY=\tSERVERPUB=\t51820\toff\n";
  for (int i = 0; i < 253; ++i) {
    MayKhach m;
    m.Id = "id" + std::to_string(i);
    m.Ten = ten(i);
    m.GhiChu = i % 3 ? "" : "Kế toán";
    m.DiaChiVPN = "10.0.0." + std::to_string(i + 2);
    m.KhoaRieng = khoa(1000 + i);
    m.KhoaCong = khoa(i);
    m.Bat = i % 7 != 0;
    cfg.Peers.push_back(m);
    if (i % 5 == 4) continue;  // a few clients without a status entry
    dump += khoa(i) + "\t(none)\t203.0.113." + std::to_string(i) + ":51820\t10.0.0." +
            std::to_string(i + 2) + "/32\t" + std::to_string(i % 2 ? 1700000000 : 0) + "\t" +
            std::to_string(123456789LL * i) + "\t" + std::to_string(98765LL * i) + "\t25\n";
  }
  cfg.DiemCuoi = "vpn.congty.vn:51820";
  TrangThaiWG tt;
  tt.peers = docDump(dump);
  tt.dangChay = true;

  web::YeuCau r;
  r.phuongThuc = "GET";
  r.duongDan = r.duongDanGoc = "/";
  size_t doDai = 0;
  TrungVi trang = trungViMs(n, [&] {
    web::TraLoi w;
    web::veBang(ud, r, tt, w);
    doDai = w.than.size();
  });
  TrungVi sapXep = trungViMs(n, [&] { danhSachSapXep(so); });
  TrungVi dump253 = trungViMs(n, [&] { docDump(dump); });

  std::printf("median of %d runs; 253 clients, %zu peers in the status, page %zu bytes\n", n,
              tt.peers.size(), doDai);
  std::printf("                                          wall ms    cpu ms\n");
  std::printf("  dashboard's own work (veBang)        %9.3f %9.3f\n", trang.ms, trang.cpuMs);
  std::printf("    copy and sort of the clients       %9.3f %9.3f\n", sapXep.ms, sapXep.cpuMs);
  std::printf("  parse of the status dump (docDump)   %9.3f %9.3f\n", dump253.ms, dump253.cpuMs);
  fs::remove_all(tam);
  return 0;
}
