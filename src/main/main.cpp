// The entry point: the real system seam, built once, and the program's course
// over it (main/chay_zekvpn.h) with the web server's own limits.
#include "main/chay_zekvpn.h"
#include "platform/console.h"
#include "platform/moi_truong.h"

int main(int argc, char** argv) {
  platform::chuanBiConsole();
  platform::MoiTruongThat mt;
  return chayZekVpn(mt, argc, argv, {});
}
