// CSV files for spreadsheets: UTF-8 with a byte order mark (so Excel reads
// Vietnamese text as UTF-8), comma-separated, CRLF line ends, cells quoted
// as RFC 4180 says, and texts that a spreadsheet would run as a formula
// neutralised.
#pragma once

#include <string>
#include <vector>

#include "may_chu/http.h"

namespace web {

// The byte order mark every file starts with.
inline constexpr char kBomUtf8[] = "\xEF\xBB\xBF";

// One cell: a text starting with = + - @, a tab or a carriage return gets a
// leading ' (a stored name cannot become a formula); a text holding a comma,
// a double quote, a line break or a blank at either end is quoted, its
// quotes doubled.
std::string oCsv(const std::string& s);

// The cells as one line (oCsv each, CRLF at the end), appended to ra.
void themDongCsv(std::string& ra, const std::vector<std::string>& o);

// w as a download of the file ten (already a safe name): 200, text/csv,
// attachment, no caching; than is the body, the byte order mark included.
void traCsv(TraLoi& w, const std::string& ten, std::string than);

}  // namespace web
