// Prints the cost of one apDung (both server files written and flushed, then
// sc and wg.exe syncconf) and of one trangThaiWG reading a dump of 253 peers,
// with the child process starts measured on their own and taken out, so the
// system's own work can be compared with its 1 ms target.
//
// The tools are stand-ins (the wg_gia helper built beside this command).
// Natively they go to a temporary folder named by ZEKVPN_WIREGUARD_DIR; on
// Windows to "C:\Program Files\WireGuard", only when that folder is absent.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "data/cau_hinh.h"
#include "data/cau_hinh_wg.h"
#include "data/so_dang_ky.h"
#include "platform/files.h"
#include "platform/moi_truong.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "wg/ap_dung.h"
#include "wg/trang_thai.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
const char* const kExe = ".exe";
#else
// Empty here, yet wg.exe and wireguard.exe keep their suffix on both systems because main spells
// those names out; only sc, wg_gia and in_tham_so vary.
const char* const kExe = "";
#endif

// Median of n runs, in milliseconds.
template <typename F>
double trungViMs(int n, F f) {
  // Sorting puts slow outliers at the end, so one busy moment hardly moves the result. For an even
  // count the upper of the two middle values is taken: with n = 30, t[15] is the 16th smallest. n
  // must be at least 1, since an empty list has no middle.
  std::vector<double> t;
  for (int i = 0; i < n; ++i) {
    auto dau = std::chrono::steady_clock::now();
    f();
    t.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - dau).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

void ghi(const fs::path& p, const std::string& s) {
  // Binary mode keeps each "\n" a single byte on Windows too. The stream closes on return, before
  // a child process could read the file.
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << s;
}

// A made-up key with the shape of a real one: 43 characters and "=", the 44 that base64 gives for
// 32 bytes. khoa(7) is "PEER7", 38 times "A", then "=". Digits never equal the padding, so
// different i give different keys.
std::string khoa(int i) {
  std::string k = "PEER" + std::to_string(i);
  k.resize(43, 'A');
  return k + "=";
}

std::string dump253() {
  std::string s = "SERVERPRIVATEKEYAAAAAAAAAAAAAAAAAAAAAAAAAAA=\tSERVERPUB=\t51820\toff\n";
  for (int i = 0; i < 253; ++i) {
    s += khoa(i) + "\t(none)\t203.0.113." + std::to_string(i) + ":51820\t10.0.0." +
         std::to_string(i + 2) + "/32\t1700000000\t" + std::to_string(123456789 + i) + "\t" +
         std::to_string(987654321 + i) + "\t25\n";
  }
  return s;
}

// The real system, with system tools run from the bench's own folder.
class CongCuTu : public platform::MoiTruongBoc {
 public:
  CongCuTu(platform::MoiTruong& goc, std::string thuMuc)
      : MoiTruongBoc(goc), thuMuc_(std::move(thuMuc)) {}
  KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                      const std::vector<std::string>& thamSo,
                                      platform::CachChay cach) override {
    // Calls without the flag go through unchanged, such as those that already name a full path.
    if (!cach.congCuHeThong) return MoiTruongBoc::chayChuongTrinh(chuongTrinh, thamSo, cach);
    // The name becomes a full path below, so the system folder must no longer be searched. cach is
    // a copy, and the caller's flag stays set.
    cach.congCuHeThong = false;
    return MoiTruongBoc::chayChuongTrinh(platform::noiDuongDan(thuMuc_, chuongTrinh + kExe), thamSo,
                                         cach);
  }

 private:
  std::string thuMuc_;
};

}  // namespace

int main() {
  std::string minh = platform::duongDanChuongTrinh().giaTri;
  // The helper programs are looked for beside this executable, so the bench can be started from
  // any folder.
  fs::path thuMucMinh = fs::u8path(minh).parent_path();
  fs::path tam = fs::temp_directory_path() / "zekvpn-bench-wg";
  // Leftovers of an earlier run must go first: copy_file, as called below, throws when its target
  // exists.
  fs::remove_all(tam);
  fs::create_directories(tam / "bin");
#ifdef _WIN32
  fs::path wg = fs::u8path(platform::thuMucWireGuard());
  // An existing folder may be a real WireGuard installation. Leaving here also means that the
  // remove_all(wg) at the end only reaches a folder made by this run.
  if (fs::exists(wg)) {
    std::fprintf(stderr, "%s exists: not touched\n", wg.u8string().c_str());
    return 1;
  }
  // The environment is changed before thuMucDuLieu() is called and before the first child starts,
  // since children inherit it.
  _putenv_s("ProgramData", tam.u8string().c_str());
  _putenv_s("PATH", ((tam / "bin").u8string() + ";" + std::getenv("PATH")).c_str());
#else
  fs::path wg = tam / "wireguard";
  setenv("ProgramData", tam.c_str(), 1);
  setenv("ZEKVPN_WIREGUARD_DIR", wg.c_str(), 1);
  // The bench's folder goes in front, so its sc is found before another tool of that name.
  setenv("PATH", ((tam / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
#endif
  fs::create_directories(wg);
  // One helper plays all three tools, told apart only by the name of its copy.
  fs::path gia = thuMucMinh / (std::string("wg_gia") + kExe);
  fs::copy_file(gia, wg / "wg.exe");
  fs::copy_file(gia, wg / "wireguard.exe");
  fs::copy_file(gia, tam / "bin" / (std::string("sc") + kExe));
  // The tunnel named here must agree with TenTunnel below.
  ghi(tam / "bin" / "sc.ra", "SERVICE_NAME: WireGuardTunnel$rededo\nSTATE : 4 RUNNING\n");
  // apDung runs sc as a system tool (on Windows from the system folder).
  platform::MoiTruongThat that;
  CongCuTu mt(that, (tam / "bin").u8string());
  ghi(wg / "wg.ra", dump253());

  SoDangKy so(mt, thuMucDuLieu());
  fs::create_directories(fs::u8path(so.thuMuc()));
  DieuKhienWG wgDk(mt, so);
  // A reference into so's own record: what is filled in here is what so.doc and wgDk work on
  // later.
  CauHinh& cfg = so.banGhiKhongKhoa();
  cfg.KhoaRiengMC = "SERVERPRIVATEKEYAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  cfg.DiaChiMC = "10.0.0.1";
  cfg.MaskMang = 24;
  cfg.CongLang = 51820;
  cfg.TenTunnel = "rededo";
  // With the server at .1, these clients take every remaining host address of the /24, .2 to .254.
  for (int i = 0; i < 253; ++i) {
    MayKhach m;
    m.Ten = "Cong ty so " + std::to_string(i);
    m.DiaChiVPN = "10.0.0." + std::to_string(i + 2);
    m.KhoaCong = khoa(i);
    m.Bat = true;
    cfg.Peers.push_back(m);
  }

  const int n = 30;
  std::string dump = dump253();
  std::string wgExe = (wg / "wg.exe").u8string();
  std::string trong = (thuMucMinh / (std::string("in_tham_so") + kExe)).u8string();
  platform::CachChay gop;
  gop.gopLoi = true;

  // The children: an empty program, then the stand-ins as apDung and
  // trangThaiWG run them.
  double batDau = trungViMs(n, [&] { platform::chayChuongTrinh(trong, {"--"}); });
  platform::CachChay heThong = gop;
  heThong.congCuHeThong = true;
  double giaSc = trungViMs(n, [&] {
    platform::chayChuongTrinh("sc", {"query", "WireGuardTunnel$rededo"}, heThong);
  });
  double giaSync = trungViMs(n, [&] {
    platform::chayChuongTrinh(wgExe, {"syncconf", "rededo", "x"}, gop);
  });
  double giaDump = trungViMs(n, [&] {
    platform::chayChuongTrinh(wgExe, {"show", "rededo", "dump"});
  });

  // The system's own work, measured directly.
  double ghiFile = trungViMs(n, [&] { wgDk.ghiCauHinhMayChu(); });
  std::string thuMuc = so.thuMuc();
  double khongXa = trungViMs(n, [&] {
    // The names a.conf and b.conf belong to this timing alone; the texts are built inside the
    // callback, so their cost is included.
    so.doc([&](const CauHinh& ch) {
      platform::ghiFile(platform::noiDuongDan(thuMuc, "a.conf"), cauHinhMayChu(ch, true), 0600,
                        false);
      platform::ghiFile(platform::noiDuongDan(thuMuc, "b.conf"), cauHinhMayChu(ch, false), 0600,
                        false);
    });
  });
  double vanBan = trungViMs(n, [&] {
    so.doc([](const CauHinh& ch) {
      cauHinhMayChu(ch, true);
      cauHinhMayChu(ch, false);
    });
  });
  double timWG = trungViMs(n, [&] { duongDanWG(mt); });
  double docDumpMs = trungViMs(n, [&] { docDump(dump); });

  // These totals include the child processes that each call starts.
  double apDungMs = trungViMs(n, [&] { wgDk.apDung(); });
  double trangThaiMs = trungViMs(n, [&] { wgDk.trangThaiWG(); });

  std::printf("median of %d runs; 253 enabled clients, 253 peers in the dump\n\n", n);
  std::printf("child processes\n");
  std::printf("  start of an empty program            %9.3f ms\n", batDau);
  std::printf("  stand-in sc query                    %9.3f ms\n", giaSc);
  std::printf("  stand-in wg.exe syncconf             %9.3f ms\n", giaSync);
  std::printf("  stand-in wg.exe show dump            %9.3f ms\n", giaDump);
  std::printf("apDung\n");
  std::printf("  total                                %9.3f ms\n", apDungMs);
  // Own work is the sum of parts timed separately, not the total less the children, so the figures
  // need not add up exactly.
  std::printf("  own work (files + tool lookup)       %9.3f ms\n", ghiFile + timWG);
  std::printf("    ghiCauHinhMayChu, flushed          %9.3f ms\n", ghiFile);
  std::printf("    same texts written, not flushed    %9.3f ms\n", khongXa);
  std::printf("    both texts built, not written      %9.3f ms\n", vanBan);
  std::printf("    duongDanWG                         %9.3f ms\n", timWG);
  std::printf("trangThaiWG\n");
  std::printf("  total                                %9.3f ms\n", trangThaiMs);
  std::printf("  own work (tool lookup + parse)       %9.3f ms\n", timWG + docDumpMs);
  std::printf("    docDump                            %9.3f ms\n", docDumpMs);

  fs::remove_all(tam);
#ifdef _WIN32
  // On Windows this folder lies outside tam and needs its own removal; elsewhere it went with tam.
  fs::remove_all(wg);
#endif
  return 0;
}
