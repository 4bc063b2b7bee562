// Byte counts as the dashboard shows them.
#pragma once

#include <cstdint>
#include <string>

namespace web {

// Below 1024: "N B". Above: binary units (KiB, MiB, GiB, TiB, PiB, EiB) with
// one decimal rounded half up and a decimal comma, "1,5 KiB"; a value that
// rounds to 1024,0 of a unit is shown as 1,0 of the next. A negative count
// (a malformed dump) shows as "0 B".
std::string docKichThuoc(int64_t byte);

}  // namespace web
