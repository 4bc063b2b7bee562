// The path router: exact patterns ("/them") and subtree patterns ending in
// "/" ("/bocai/"); the longest matching pattern wins. Before any handler the
// router itself answers two redirects (307, query kept): a path that is not
// in clean form goes to its clean form, and the root of a subtree named
// without its slash ("/bocai") goes to the subtree ("/bocai/").
#pragma once

#include <map>
#include <string>
#include <vector>

#include "may_chu/http.h"

namespace web {

// The clean form of a request path: rooted, no "." or ".." segments (".."
// never climbs above the root), no repeated slashes; a trailing slash stays.
std::string lamSachDuongDan(const std::string& duongDan);

class BoDinhTuyen {
 public:
  // Registers a handler. Patterns are fixed when the server is built; the
  // router is only read while it serves, from any number of tasks.
  void dangKy(const std::string& mau, XuLy xuLy);

  // Answers r into w.
  void phucVu(const YeuCau& r, TraLoi& w) const;

  // The registered patterns, in order.
  std::vector<std::string> cacMau() const;

 private:
  const XuLy* timXuLy(const std::string& duongDan) const;

  std::map<std::string, XuLy> mau_;
};

}  // namespace web
