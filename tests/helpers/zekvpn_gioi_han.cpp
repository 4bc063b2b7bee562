// The program's own course (main/chay_zekvpn.h) with the web server's
// deadlines and connection cap shortened from the command line, so that the
// end-to-end tests of held and idle connections need not wait minutes:
//   zekvpn_gioi_han [--gioi-han dau=MS,cho=MS,ghi=MS,ketnoi=N] [ARGUMENTS OF zekvpn]
// Only values below the program's own limits are taken (thatChatGioiHan).
#include <cstring>
#include <vector>

#include "main/chay_zekvpn.h"
#include "platform/console.h"
#include "platform/moi_truong.h"

int main(int argc, char** argv) {
  platform::chuanBiConsole();
  TuyChonZekVpn tuyChon;
  std::vector<char*> thamSo{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gioi-han") == 0 && i + 1 < argc) {
      tuyChon.gioiHan = web::thatChatGioiHan(tuyChon.gioiHan, argv[++i]);
    } else {
      thamSo.push_back(argv[i]);
    }
  }
  thamSo.push_back(nullptr);
  platform::MoiTruongThat mt;
  return chayZekVpn(mt, static_cast<int>(thamSo.size()) - 1, thamSo.data(), tuyChon);
}
