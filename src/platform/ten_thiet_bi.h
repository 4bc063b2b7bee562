// The names Windows opens as a device instead of a file, in any folder.
#pragma once

#include <string>

namespace platform {

// True when Windows would open a device for the file name ten: CON, PRN,
// AUX, NUL, CONIN$, CONOUT$, CLOCK$, COM0-COM9 or LPT0-LPT9, in any letter
// case, also with an extension ("nul.txt", "con.x.conf") and with blanks
// before the first dot ("con .txt"). Checked on every platform, so that a
// name behaves alike everywhere.
bool laTenThietBi(const std::string& ten);

}  // namespace platform
