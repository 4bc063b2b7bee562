// The machine's interface addresses, as the settings page compares them.
#include "platform/dia_chi_may.h"

#include <gtest/gtest.h>

#include "data/kiem_tra_dia_chi.h"

namespace {

TEST(DiaChiMay, ListsNumericAddressesThatCountAsThisMachines) {
  KetQua<std::vector<std::string>> ds = platform::diaChiCuaMay();
  ASSERT_FALSE(ds.loi) << ds.loi.text();
  for (const std::string& dc : ds.giaTri) {
    EXPECT_EQ(dc.find('%'), std::string::npos) << dc;
    // Each one is an IP literal: accepted as the machine's own only when listed.
    EXPECT_TRUE(laDiaChiCuaMay(dc, ds.giaTri)) << dc;
  }
  // An address reserved for documentation is never one of them.
  EXPECT_FALSE(laDiaChiCuaMay("192.0.2.1", ds.giaTri));
}

}  // namespace
