// Any bytes given to the loader end as an error value or a record, never as
// a crash, a hang or a leak; a record it accepts is written and read back to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/cau_hinh.h"
#include "data/kiem_tra_cau_hinh.h"

namespace {

void hong(const char* viec) {
  std::fprintf(stderr, "%s\n", viec);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CauHinh ch;
  if (giaiMaCauHinh(std::string(reinterpret_cast<const char*>(data), size), ch)) return 0;
  (void)kiemTraCauHinh(ch);

  KetQua<std::string> ghi = maHoaCauHinh(ch);
  if (ghi.loi) hong("a decoded record cannot be encoded");
  CauHinh lai;
  if (giaiMaCauHinh(ghi.giaTri, lai)) hong("the encoded record cannot be decoded");
  if (maHoaCauHinh(lai).giaTri != ghi.giaTri)
    hong("the record changed on its way through the file");
  return 0;
}
