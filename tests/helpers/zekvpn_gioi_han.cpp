// The program's own course (main/chay_zekvpn.h) with the web server's
// deadlines and connection cap, and the expiry sweep's period, shortened from
// the command line, so that end-to-end tests need not wait minutes for held
// connections or seconds for a sweep or a history sample:
//   zekvpn_gioi_han [--gioi-han dau=MS,cho=MS,ghi=MS,ketnoi=N] [--chu-ky-quet MS]
//                   [--chu-ky-mau MS] [ARGUMENTS OF zekvpn]
// Only values below the program's own are taken.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "main/chay_zekvpn.h"
#include "platform/console.h"
#include "platform/moi_truong.h"

int main(int argc, char** argv) {
  platform::chuanBiConsole();
  TuyChonChay tuyChon;
  std::vector<char*> thamSo{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gioi-han") == 0 && i + 1 < argc) {
      tuyChon.gioiHan = web::thatChatGioiHan(tuyChon.gioiHan, argv[++i]);
    } else if (std::strcmp(argv[i], "--chu-ky-quet") == 0 && i + 1 < argc) {
      std::chrono::milliseconds ms(std::atol(argv[++i]));
      if (ms.count() > 0 && ms < tuyChon.chuKyQuet) tuyChon.chuKyQuet = ms;
    } else if (std::strcmp(argv[i], "--chu-ky-mau") == 0 && i + 1 < argc) {
      std::chrono::milliseconds ms(std::atol(argv[++i]));
      if (ms.count() > 0 && ms < tuyChon.chuKyLayMau) tuyChon.chuKyLayMau = ms;
    } else {
      thamSo.push_back(argv[i]);
    }
  }
  thamSo.push_back(nullptr);
  platform::MoiTruongThat mt;
  return chayZekVpn(mt, static_cast<int>(thamSo.size()) - 1, thamSo.data(), tuyChon);
}
