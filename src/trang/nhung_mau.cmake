# Script mode: writes RA, a C++ source holding every THU_MUC/*.html as a byte
# array, listed in name order under the name "mau/<file>", then each file of
# TEP_JS (paths separated by '|') under the name "js/<file name>".
file(GLOB tep RELATIVE ${THU_MUC} ${THU_MUC}/*.html)
list(SORT tep)
set(duong "")
foreach(ten ${tep})
  list(APPEND duong "${THU_MUC}/${ten}|mau/${ten}")
endforeach()
if(TEP_JS)
  string(REPLACE "|" ";" js "${TEP_JS}")
  foreach(p ${js})
    get_filename_component(ten ${p} NAME)
    list(APPEND duong "${p}|js/${ten}")
  endforeach()
endif()
set(mang "")
set(bang "")
set(i 0)
foreach(cap ${duong})
  string(FIND "${cap}" "|" vach REVERSE)
  string(SUBSTRING "${cap}" 0 ${vach} nguon)
  math(EXPR sau "${vach} + 1")
  string(SUBSTRING "${cap}" ${sau} -1 ten)
  file(READ ${nguon} hex HEX)
  string(LENGTH "${hex}" doDaiHex)
  math(EXPR doDai "${doDaiHex} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," byte "${hex}")
  # A trailing zero keeps an empty file a valid array; it is not counted.
  string(APPEND mang "const unsigned char k${i}[] = {${byte}0x00};\n")
  string(APPEND bang "    {\"${ten}\", k${i}, ${doDai}},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE ${RA}.tmp
"// Generated from src/trang/mau/*.html and the page scripts at build time; do not edit.
#include \"trang/mau_nhung.h\"

namespace web {
namespace {
${mang}}  // namespace

const FileNhung kFileMau[] = {
${bang}};
const size_t kSoFileMau = ${i};

}  // namespace web
")
file(RENAME ${RA}.tmp ${RA})
