#include "platform/nhat_ky.h"

#include <cstdio>
#include <mutex>

#include "platform/console.h"

namespace platform {
namespace {

std::mutex& muNhatKy() {
  static std::mutex m;
  return m;
}
FileGhiNoi* fileHienTai = nullptr;  // guarded by muNhatKy()
NoiNhatKy* noiHienTai = nullptr;    // guarded by muNhatKy()

}  // namespace

std::string dongNhatKy(const GioDiaPhuong& g, std::initializer_list<std::string> phan) {
  char dau[32];
  std::snprintf(dau, sizeof dau, "%04d/%02d/%02d %02d:%02d:%02d ", g.nam, g.thang, g.ngay, g.gio,
                g.phut, g.giay);
  std::string dong = dau;
  bool dauTien = true;
  for (const std::string& p : phan) {
    if (!dauTien) dong += ' ';
    dong += p;
    dauTien = false;
  }
  return dong + "\n";
}

void ghiNhatKy(std::initializer_list<std::string> phan) {
  std::string dong = dongNhatKy(bayGio(), phan);
  std::lock_guard<std::mutex> giu(muNhatKy());
  if (noiHienTai != nullptr) {
    if (noiHienTai->ghi(dong)) return;
  } else if (fileHienTai != nullptr && fileHienTai->dangMo()) {
    (void)fileHienTai->ghi(dong);
    return;
  }
  inLoi(dong);
  std::fflush(stderr);
}

void datFileNhatKy(FileGhiNoi* file) {
  std::lock_guard<std::mutex> giu(muNhatKy());
  fileHienTai = file;
}

void datNoiNhatKy(NoiNhatKy* noi) {
  std::lock_guard<std::mutex> giu(muNhatKy());
  noiHienTai = noi;
}

}  // namespace platform
