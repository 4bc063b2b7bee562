// Text rules of the configuration store.
#pragma once

#include <string>

// s without Unicode white space at either end.
std::string catKhoangTrang(const std::string& s);

// True when s holds a control character (C0, DEL, C1) or a line or paragraph
// separator: such a value could break a line of a WireGuard text.
bool coKyTuDieuKhien(const std::string& s);

// s with every such character replaced by a blank, for one line of a text.
std::string motDong(const std::string& s);
