/*
 * Builds CSV text cell by cell and sends it as a download; themDongCsv passes each cell through
 * oCsv and appends, so a caller can grow one body row by row before handing it to traCsv.
 */
#include "trang/csv.h"

#include <utility>

namespace web {

std::string oCsv(const std::string& s) {
  std::string t = s;
  if (!t.empty() &&
      (t[0] == '=' || t[0] == '+' || t[0] == '-' || t[0] == '@' || t[0] == '\t' || t[0] == '\r')) {
    // Done before the quoting test, so the mark lands inside the quotes: =1,2 becomes "'=1,2".
    t.insert(0, 1, '\'');
  }
  bool trichDan = t.find_first_of(",\"\r\n") != std::string::npos ||
                  (!t.empty() && (t.front() == ' ' || t.back() == ' '));
  if (!trichDan) return t;
  std::string ra = "\"";
  for (char c : t) {
    if (c == '"') ra += '"';
    ra += c;
  }
  ra += '"';
  return ra;
}

void themDongCsv(std::string& ra, const std::vector<std::string>& o) {
  for (size_t i = 0; i < o.size(); ++i) {
    if (i > 0) ra += ',';
    ra += oCsv(o[i]);
  }
  ra += "\r\n";
}

void traCsv(TraLoi& w, const std::string& ten, std::string than) {
  w.trangThai = 200;
  w.datTieuDe("Content-Type", "text/csv; charset=utf-8");
  w.datTieuDe("Content-Disposition", "attachment; filename=\"" + ten + "\"");
  w.datTieuDe("Cache-Control", "no-store");
  w.than = std::move(than);
}

}  // namespace web
