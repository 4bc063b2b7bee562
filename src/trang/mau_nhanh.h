// A page template, parsed once and rendered many times without allocating
// per tag. It reads the templates of web/ as kainjow's mustache engine does
// (variables escaped or raw, sections, inverted sections, comments, dotted
// names, and its rule that a line holding a section tag and rendering to
// blanks only is left out), with two rules of our pages: an empty text reads
// as false, and partials are put in place before parsing. Page data is
// kainjow's own type.
#pragma once

#include <kainjow/mustache.hpp>
#include <string>
#include <vector>

#include "platform/loi.h"

namespace web {

using DuLieuTrang = kainjow::mustache::data;

class MauNhanh {
 public:
  // Parses a template; a tag left open, closed out of order, a partial or a
  // change of delimiters is an error.
  static KetQua<MauNhanh> doc(const std::string& nguon);

  // Appends the page for d to ra. Only reads this template and d, so threads
  // may render the same template at once.
  void ve(const DuLieuTrang& d, std::string& ra) const;

  struct Nut;

 private:
  std::vector<Nut> goc_;
};

struct MauNhanh::Nut {
  enum Loai { Chu, XuongDong, Bien, BienTho, Mo, MoNguoc };
  Loai loai = Chu;
  std::string chu;               // the text (Chu, XuongDong), or the tag's name
  std::vector<std::string> ten;  // the name at its dots; empty for "."
  std::vector<Nut> con;          // a section's content
};

}  // namespace web
