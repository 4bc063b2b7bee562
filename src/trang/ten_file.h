// The name of a downloaded client configuration file.
#pragma once

#include <string>

namespace web {

// s with each of \ / : * ? " < > | and each control character (C0, DEL, C1)
// replaced by "-", one for one; everything else, letters with diacritics and
// spaces included, stays. The result goes into a quoted Content-Disposition
// file name, which a line break or a quote would otherwise break open.
std::string antoanTenFile(const std::string& s);

}  // namespace web
