// The console streams.
#pragma once

#include <string>

namespace platform {

// Makes standard output and error write bytes as they are, so that every
// line ends with a line feed alone (the Windows C runtime would add a CR).
// A stream without a valid descriptor (a service starts with none) is left
// alone.
void chuanBiConsole();

// Writes UTF-8 text to standard output or error. On a Windows console the
// text goes through the wide console API, since raw UTF-8 bytes show as
// garbage under most code pages; a pipe or a file gets the bytes as they are.
void inRa(const std::string& vanBan);
void inLoi(const std::string& vanBan);

}  // namespace platform
