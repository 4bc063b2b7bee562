// HTTP dates, as Last-Modified, If-Modified-Since and If-Range carry them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace web {

// Seconds since 1970-01-01 00:00 UTC as an IMF-fixdate
// ("Sun, 06 Nov 1994 08:49:37 GMT").
std::string ngayHttp(int64_t unixGiay);
// An IMF-fixdate, RFC 850 or asctime date as seconds since 1970-01-01 UTC;
// nullopt when the text is none of them or not in GMT.
std::optional<int64_t> docNgayHttp(const std::string& s);

}  // namespace web
