#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/console.h"

namespace platform {

void chuanBiConsole() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace platform
