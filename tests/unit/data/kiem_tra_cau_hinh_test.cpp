// Harmful values refused at load; everything that works still loads.
#include "data/kiem_tra_cau_hinh.h"

#include <gtest/gtest.h>

namespace {

// Baseline that the check accepts. Cases below spoil a single field of it, so a refusal can be
// traced to that field.
CauHinh hopLe() {
  CauHinh ch;
  ch.TenTunnel = "rededo";
  ch.MaskMang = 24;
  ch.CongLang = 51820;
  ch.DiaChiMC = "10.0.0.1";
  ch.AdminSalt = "SALT";
  ch.AdminHash = "abc";
  return ch;
}

// A name is 1 to 32 characters from a small ASCII set, so slashes, colons, blanks and "ê" are
// refused. Windows device names are refused in either case, and also when a dot follows: "nul.x"
// fails on the part before its first dot, while "a.con" and ".nul" pass. Only digits 1 to 9 make a
// port name, so "COM0" and "lpt10" pass.
TEST(TenTunnel, AcceptsWhatWireGuardForWindowsAccepts) {
  const struct {
    // A std::string with an explicit length keeps the NUL inside "a\0b"; a plain C string would
    // end there and test "a", which is accepted.
    std::string ten;
    bool hopLe;
  } bang[] = {
      {"rededo", true},
      {"a", true},
      {"A-z_0.9+=", true},
      {std::string(32, 'x'), true},
      {"CONx", true},
      {"COM0", true},
      {"lpt0.x", true},
      {"lpt10", true},
      {"", false},
      {std::string(33, 'x'), false},
      {"../../evil", false},
      {"a/b", false},
      {"a\\b", false},
      {"C:evil", false},
      {"ten tunnel", false},
      {"tên", false},
      {"a$b", false},
      {"a\nb", false},
      {std::string("a\0b", 3), false},
      {"CON", false},
      {"nul", false},
      {"Aux", false},
      {"prn", false},
      {"com1", false},
      {"LPT9", false},
      {"nul.x", false},
      {"Con.", false},
      {"a.con", true},
      {".nul", true},
      {"..", true},
  };
  for (const auto& c : bang) EXPECT_EQ(laTenTunnelHopLe(c.ten), c.hopLe) << c.ten;
}

TEST(KiemTraCauHinh, RefusesEachHarmfulValueByName) {
  const struct {
    void (*doi)(CauHinh&);
    // Text that must occur somewhere in the message. The extreme 64-bit values check just the
    // field's name.
    const char* loi;
  } bang[] = {
      {[](CauHinh& c) { c.TenTunnel = "../../evil"; }, "\"ten_tunnel\""},
      {[](CauHinh& c) { c.TenTunnel = ""; }, "\"ten_tunnel\""},
      {[](CauHinh& c) { c.MaskMang = 7; }, "\"mask_mang\" can tu 8 den 30, gap 7"},
      {[](CauHinh& c) { c.MaskMang = 31; }, "\"mask_mang\" can tu 8 den 30, gap 31"},
      {[](CauHinh& c) { c.MaskMang = INT64_MIN; }, "\"mask_mang\""},
      {[](CauHinh& c) { c.CongLang = 0; }, "\"cong_lang\" can tu 1 den 65535, gap 0"},
      {[](CauHinh& c) { c.CongLang = -1; }, "\"cong_lang\" can tu 1 den 65535, gap -1"},
      {[](CauHinh& c) { c.CongLang = 65536; }, "\"cong_lang\" can tu 1 den 65535, gap 65536"},
      {[](CauHinh& c) { c.CongLang = INT64_MAX; }, "\"cong_lang\""},
      {[](CauHinh& c) { c.DiaChiMC = "khong phai dia chi"; }, "\"dia_chi_mc\" can dia chi IPv4"},
      {[](CauHinh& c) { c.DiaChiMC = ""; }, "\"dia_chi_mc\" can dia chi IPv4"},
      {[](CauHinh& c) { c.DiaChiMC = "10.0.0"; }, "\"dia_chi_mc\" can dia chi IPv4"},
      {[](CauHinh& c) { c.DiaChiMC = "fd00::1"; }, "\"dia_chi_mc\" can dia chi IPv4"},
      {[](CauHinh& c) { c.DiaChiMC = "10.0.0.1\nPostUp = x"; }, "\"dia_chi_mc\""},
      {[](CauHinh& c) { c.AdminHash = ""; }, "\"admin_hash\" rong"},
      {[](CauHinh& c) { c.AdminSalt = ""; }, "\"admin_salt\" rong"},
  };
  for (const auto& c : bang) {
    // A fresh baseline for each case, so one spoiled field never hides behind another.
    CauHinh ch = hopLe();
    c.doi(ch);
    Loi loi = kiemTraCauHinh(ch);
    ASSERT_TRUE(loi) << c.loi;
    EXPECT_NE(loi.text().find(c.loi), std::string::npos) << loi.text();
  }
}

TEST(KiemTraCauHinh, LeavesEverythingElseAlone) {
  CauHinh ch = hopLe();
  EXPECT_FALSE(kiemTraCauHinh(ch));
  // Both ends of the mask range are included: 8 and 30 pass here, 7 and 31 fail above.
  for (int64_t mask : {8, 30}) {
    ch.MaskMang = mask;
    EXPECT_FALSE(kiemTraCauHinh(ch)) << mask;
  }
  // The mask stays at 30 from the loop before, which is valid, so only the port decides.
  for (int64_t cong : {1, 65535}) {
    ch.CongLang = cong;
    EXPECT_FALSE(kiemTraCauHinh(ch)) << cong;
  }
  ch.DiaChiMC = "192.168.255.254";
  EXPECT_FALSE(kiemTraCauHinh(ch));
  // Odd but harmless values load as they are: an endpoint without a port is
  // refused when typed, not when loaded.
  ch.DiemCuoi = "khong co cong";
  ch.AdminUser = "";
  ch.DiaChiWeb = "";
  ch.KhoaRiengMC = "";
  ch.Peers.resize(2);
  EXPECT_FALSE(kiemTraCauHinh(ch));
}

}  // namespace
