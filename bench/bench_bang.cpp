// Prints the dashboard's own work for 253, 1,000 and 10,000 clients (the
// larger in a /16): everything a load of "/" does apart from its status child
// process (the shared list of clients, the selection, the rows of one
// page, the installer folder, the page), with the stages on their own, a
// search that selects 10, and the next free address with 60,000 taken.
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
#include "data/dai_dia_chi.h"
#include "data/may_khach.h"
#include "data/so_dang_ky.h"
#include "platform/moi_truong.h"
#include "trang/loc_bang.h"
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
  return std::string(kTen[(i * 7) % 6]) + " " + std::to_string((i * 37) % 253) + " #" +
         std::to_string(i);
}

// The i-th address handed out in 10.0.0.1/16: the /24 range, then x.y.1.1 on.
std::string diaChi(int i) {
  if (i < 253) return "10.0.0." + std::to_string(i + 2);
  int k = i - 253;
  return "10.0." + std::to_string(1 + k / 254) + "." + std::to_string(1 + k % 254);
}

web::YeuCau yeuCau(const std::string& truyVan) {
  web::YeuCau r;
  r.phuongThuc = "GET";
  r.duongDan = r.duongDanGoc = "/";
  r.truyVan = truyVan;
  r.giaTriTruyVan = web::phanTichTruyVan(truyVan);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100;
  fs::path tam = fs::temp_directory_path() / "zekvpn-bench-bang";
  fs::remove_all(tam);
  fs::create_directories(tam);
#ifdef _WIN32
  _putenv_s("ProgramData", tam.u8string().c_str());
#else
  setenv("ProgramData", tam.c_str(), 1);
#endif
  platform::MoiTruongThat mt;
  std::printf("median of %d runs (a shared, busy machine: compare within one run)\n", n);
  std::printf("%-44s %10s %10s %10s\n", "cpu ms (wall ms)", "253", "1000", "10000");
  struct Dong {
    const char* ten;
    std::vector<TrungVi> t;
  };
  std::vector<Dong> dong = {
      {"dashboard's own work (veBang)", {}},
      {"  with its dump's table afresh, as a load", {}},
      {"sort of the clients, once per change", {}},
      {"  selection, counts and sort (chonMay)", {}},  {"search selecting 10 (veBang, q=...)", {}},
      {"sort by traffic (veBang, sap=luu_luong)", {}}, {"parse of the status dump (docDump)", {}},
      {"next free address (diaChiTiepTheo)", {}}};
  std::vector<size_t> doDaiTrang;
  for (int soMay : {253, 1000, 10000}) {
    fs::remove_all(tam / "RED-EDO");
    fs::create_directories(tam / "RED-EDO");
    SoDangKy so(mt, (tam / "RED-EDO").u8string());
    DieuKhienWG wg(mt, so);
    web::UngDungWeb ud(mt, so, wg);
    CauHinh& cfg = so.banGhiKhongKhoa();
    if (Loi loi = ud.napMau()) {
      std::fprintf(stderr, "%s\n", loi.text().c_str());
      return 1;
    }
    cfg.DiaChiMC = "10.0.0.1";
    cfg.MaskMang = soMay > 253 ? 16 : 24;
    std::string dump = "SERVERPRIVATEKEY=\tSERVERPUB=\t51820\toff\n";
    for (int i = 0; i < soMay; ++i) {
      MayKhach m;
      m.Id = "id" + std::to_string(i);
      m.Ten = ten(i);
      // Ten clients of every size carry the note the search looks for.
      m.GhiChu = i % (soMay / 10) == 0 ? "Chi nhánh Huế" : i % 3 ? "" : "Kế toán";
      m.DiaChiVPN = diaChi(i);
      m.KhoaRieng = khoa(100000 + i);
      m.KhoaCong = khoa(i);
      m.Bat = i % 7 != 0;
      cfg.Peers.push_back(m);
      if (i % 5 == 4) continue;  // a few clients without a status entry
      dump += khoa(i) + "\t(none)\t203.0.113." + std::to_string(i % 250) + ":51820\t" +
              m.DiaChiVPN + "/32\t" + std::to_string(i % 2 ? 1700000000 : 0) + "\t" +
              std::to_string(123456789LL * i) + "\t" + std::to_string(98765LL * i) + "\t25\n";
    }
    cfg.DiemCuoi = "vpn.congty.vn:51820";
    TrangThaiWG tt;
    tt.peers = docDump(dump);
    tt.dangChay = true;

    size_t doDai = 0;
    auto ve = [&](const std::string& truyVan) {
      web::YeuCau r = yeuCau(truyVan);
      return trungViMs(n, [&] {
        web::TraLoi w;
        web::veBang(ud, r, tt, w);
        doDai = w.than.size();
      });
    };
    dong[4].t.push_back(ve("q=chi+nhanh+hue"));
    dong[5].t.push_back(ve("sap=luu_luong"));
    dong[0].t.push_back(ve(""));
    doDaiTrang.push_back(doDai);
    // A load reads a new dump: its table is built and indexed on the way.
    dong[1].t.push_back(trungViMs(n, [&] {
      TrangThaiWG moi;
      moi.peers = BangTrangThai::tuDump(dump);
      moi.dangChay = true;
      web::TraLoi w;
      web::veBang(ud, yeuCau(""), moi, w);
    }));
    dong[2].t.push_back(trungViMs(n, [&] { sapXepTheoTen(cfg.Peers); }));
    std::vector<MayKhach> ds = danhSachSapXep(so);
    dong[3].t.push_back(trungViMs(n, [&] { web::chonMay(ds, tt, 0, web::CheDoXem{}); }));
    dong[6].t.push_back(trungViMs(n, [&] { docDump(dump); }));
    dong[7].t.push_back(trungViMs(n, [&] { diaChiTiepTheo(cfg); }));
  }
  for (const Dong& d : dong) {
    std::printf("%-44s", d.ten);
    for (const TrungVi& t : d.t) std::printf(" %5.2f (%5.2f)", t.cpuMs, t.ms);
    std::printf("\n");
  }
  std::printf("page bytes: %zu, %zu, %zu\n", doDaiTrang[0], doDaiTrang[1], doDaiTrang[2]);

  // The address pool at its intended size: 60,000 taken in a /16.
  CauHinh lon;
  lon.DiaChiMC = "10.0.0.1";
  lon.MaskMang = 16;
  for (int i = 0; i < 60000; ++i) {
    MayKhach m;
    m.DiaChiVPN = diaChi(i);
    lon.Peers.push_back(m);
  }
  TrungVi tiep = trungViMs(n, [&] { diaChiTiepTheo(lon); });
  std::printf("next free address with 60,000 taken: %.2f ms cpu (%.2f ms wall) -> %s\n", tiep.cpuMs,
              tiep.ms, diaChiTiepTheo(lon).giaTri.c_str());

  // A status output whose keys share their first eight bytes, as a broken or
  // hostile wg.exe could print it: its table must still be built in one pass.
  std::string chung = "PRIV\tPUB\t51820\toff\n";
  for (int i = 0; i < 20000; ++i) {
    chung += "AAAAAAAA" + std::to_string(i) + "\t(none)\t(none)\t10.0.0.2/32\t0\t0\t0\toff\n";
  }
  TrungVi bangChung = trungViMs(n, [&] {
    BangTrangThai b = BangTrangThai::tuDump(chung);
    for (int i = 0; i < 100; ++i) (void)b.tim("AAAAAAAA" + std::to_string(i * 199));
  });
  std::printf(
      "20,000 keys sharing eight bytes, table and 100 lookups: %.2f ms cpu (%.2f ms wall)\n",
      bangChung.cpuMs, bangChung.ms);
  fs::remove_all(tam);
  return 0;
}
