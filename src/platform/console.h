// The console streams.
#pragma once

namespace platform {

// Makes standard output and error write bytes as they are, so that every
// line ends with a line feed alone (the Windows C runtime would add a CR).
void chuanBiConsole();

}  // namespace platform
