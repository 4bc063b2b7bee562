#include "platform/console.h"

namespace platform {

void chuanBiConsole() {}

}  // namespace platform
