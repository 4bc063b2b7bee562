// Prints the time of one history sample of 10,000 clients (one transaction:
// the first, which adds every client, and a steady one where every counter
// moved and every client shook hands), and the size of the history after 90
// days of hourly samples of 1,000 clients, each with traffic every hour and
// one session a day (an injected clock: the samples are written as fast as
// they can be).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/cau_hinh.h"
#include "lich_su/kho_lich_su.h"
#include "platform/moi_truong.h"
#include "wg/trang_thai.h"

namespace fs = std::filesystem;

namespace {

// 2026-06-01T00:00:00Z.
constexpr int64_t kMoc = 1780272000;

struct BoMay {
  std::vector<MayKhach> ds;
  TrangThaiWG tt;
};

BoMay lamMay(int n) {
  BoMay b;
  b.tt.dangChay = true;
  for (int i = 0; i < n; ++i) {
    MayKhach m;
    m.Id = "id" + std::to_string(100000 + i) + "abcdef";
    m.Ten = "Công ty số " + std::to_string(i);
    m.KhoaCong = "KHOA" + std::to_string(i) + std::string(40, 'x');
    TrangThaiPeer p;
    p.DiemCuoi = "203.0.113." + std::to_string(i % 250) + ":51820";  // copied by dat
    b.tt.peers.dat(m.KhoaCong, p);
    b.ds.push_back(m);
  }
  return b;
}

double msTu(std::chrono::steady_clock::time_point dau) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - dau).count();
}

fs::path thuMucMoi(const char* ten) {
  fs::path p = fs::temp_directory_path() / ten;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// The status table's keys, so that a loop can change each peer in place.
std::vector<std::string> cacKhoa(const BoMay& b) {
  std::vector<std::string> ra;
  for (const auto& kv : b.tt.peers) ra.push_back(kv.first);
  return ra;
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  platform::MoiTruongThat mt;
  {
    fs::path tam = thuMucMoi("zekvpn-bench-lich-su-10000");
    lich_su::KhoLichSu kho(mt, tam.u8string());
    BoMay b = lamMay(10000);
    int64_t t = kMoc;
    for (int lan = 0; lan < 6; ++lan, t += 60) {
      for (const std::string& khoa : cacKhoa(b)) {
        TrangThaiPeer& p = b.tt.peers[khoa];
        p.Nhan += 123456;
        p.Gui += 654321;
        p.BatTay = t - 5;
      }
      auto dau = std::chrono::steady_clock::now();
      Loi loi = kho.ghiMau(t, b.ds, b.tt);
      double ms = msTu(dau);
      if (loi) {
        std::fprintf(stderr, "ghiMau: %s\n", loi.text().c_str());
        return 1;
      }
      std::printf("sample of 10,000 clients (%s): %.1f ms\n",
                  lan == 0 ? "first, adds them" : "all moved", ms);
    }
    fs::remove_all(tam);
  }
  {
    fs::path tam = thuMucMoi("zekvpn-bench-lich-su-90-ngay");
    BoMay b = lamMay(1000);
    const std::vector<std::string> khoaMay = cacKhoa(b);
    double tongMs = 0;
    {
      lich_su::KhoLichSu kho(mt, tam.u8string());
      const int kSoGio = 90 * 24;
      for (int h = 0; h < kSoGio; ++h) {
        const int64_t t = kMoc + int64_t{h} * 3600;
        for (const std::string& khoa : khoaMay) {
          TrangThaiPeer& p = b.tt.peers[khoa];
          p.Nhan += 50 * 1000 * 1000;
          p.Gui += 5 * 1000 * 1000;
          if (h % 24 == 8) p.BatTay = t - 30;  // one session a day
        }
        auto dau = std::chrono::steady_clock::now();
        if (Loi loi = kho.ghiMau(t, b.ds, b.tt)) {
          std::fprintf(stderr, "ghiMau: %s\n", loi.text().c_str());
          return 1;
        }
        tongMs += msTu(dau);
      }
      std::printf("90 days of hourly samples of 1,000 clients: %.1f ms per sample\n",
                  tongMs / kSoGio);
    }
    // Closed: the write-ahead log is folded into the file and removed.
    uintmax_t coChu = 0;
    for (const auto& e : fs::directory_iterator(tam)) coChu += e.file_size();
    std::printf("history after 90 days, 1,000 clients: %.1f MB (limit 200 MB)\n",
                static_cast<double>(coChu) / 1e6);
    fs::remove_all(tam);
  }
  return 0;
}
