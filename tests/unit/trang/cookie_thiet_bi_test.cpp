// The device cookie: its key kept in the data folder, and which cookies are
// taken as a device of which account.
#include "trang/cookie_thiet_bi.h"

#include <gtest/gtest.h>

#include <string>

#include "data/cau_hinh.h"
#include "support/thu_muc_tam.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace web {
namespace {

// These tests need a suite name of their own, because GoogleTest does not let TEST and TEST_F
// share one and the cookie test below needs no data folder.
class KhoaThietBi : public kiem_thu::ThuMucDuLieuTam {};

TEST_F(KhoaThietBi, MadeOnFirstNeedKeptAfterwardsAndMadeAgainWhenDamaged) {
  (void)thuMucDuLieu();  // made by every start before the site
  std::string duongDan = file(CookieThietBi::kTenFileKhoa);
  KetQua<std::string> dau = CookieThietBi::napKhoa(mt, duongDan);
  ASSERT_FALSE(dau.loi) << dau.loi.text();
  EXPECT_EQ(dau.giaTri.size(), CookieThietBi::kDoDaiKhoa);
  EXPECT_EQ(kiem_thu::docHet(duongDan), dau.giaTri);
  // A leftover here would be a second copy of the key, or half of one, beside the real file.
  EXPECT_FALSE(kiem_thu::tonTai(duongDan + ".tmp"));
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(::stat(duongDan.c_str(), &st), 0);
  // st_mode also carries the file type bits, so the mask keeps the permissions alone before they
  // are compared with owner read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a secret of the administrator's";
#endif
  KetQua<std::string> lai = CookieThietBi::napKhoa(mt, duongDan);
  EXPECT_EQ(lai.giaTri, dau.giaTri) << "the cookies given stay valid over a restart";

  // Four bytes are not a key of kDoDaiKhoa, so the load must replace the file instead of signing
  // with what it finds.
  kiem_thu::ghiHet(duongDan, "ngan");
  KetQua<std::string> moi = CookieThietBi::napKhoa(mt, duongDan);
  ASSERT_FALSE(moi.loi);
  EXPECT_EQ(moi.giaTri.size(), CookieThietBi::kDoDaiKhoa);
  EXPECT_NE(moi.giaTri, dau.giaTri);
  EXPECT_EQ(kiem_thu::docHet(duongDan), moi.giaTri);
}

YeuCau voiCookie(const std::string& giaTri) {
  YeuCau r;
  // The device cookie comes second, after a session cookie, so thietBi has to find it by name
  // within a header that carries several.
  r.tieuDe = {{"Cookie", "rededo_sess=x; " + std::string(CookieThietBi::kTen) + "=" + giaTri}};
  return r;
}

TEST(CookieThietBi, ADeviceOfTheAccountItWasGivenForOnly) {
  CookieThietBi c(std::string(32, 'a'));
  CookieThietBi khac(std::string(32, 'b'));
  const std::string giaTri = c.taoGiaTri("admin");
  // The value is a 32-character device id, a dot and a 64-character signature, 97 in all. The id
  // thus ends at index 31 and the signature starts at 33, so index 40, changed below, lies inside
  // the signature.
  ASSERT_EQ(giaTri.size(), 32u + 1 + 64);
  const std::string id = giaTri.substr(0, 32);
  std::string sua = giaTri;
  sua[40] = sua[40] == 'f' ? 'e' : 'f';
  const struct {
    const char* moTa;
    std::string cookie;
    std::string user;
    bool hopLe;
  } cac[] = {
      {"as given", giaTri, "admin", true},
      {"another user name", giaTri, "Admin", false},
      {"a changed signature", sua, "admin", false},
      {"another key's", khac.taoGiaTri("admin"), "admin", false},
      {"another device id", (giaTri[0] == '0' ? "1" : "0") + giaTri.substr(1), "admin", false},
      {"the id alone", id, "admin", false},
      {"empty", "", "admin", false},
      {"the id and an empty signature", id + ".", "admin", false},
  };
  for (const auto& ca : cac) {
    std::optional<std::string> tb = c.thietBi(voiCookie(ca.cookie), ca.user);
    EXPECT_EQ(tb.has_value(), ca.hopLe) << ca.moTa;
    if (tb) {
      EXPECT_EQ(*tb, id) << ca.moTa;
    }
  }
  EXPECT_FALSE(c.thietBi(YeuCau(), "admin")) << "no cookie";
  EXPECT_NE(c.taoGiaTri("admin").substr(0, 32), id) << "each login a new device";
  // The same key, id and user name give the same value again, so a known device can be handed its
  // cookie unchanged.
  EXPECT_EQ(c.giaTri(id, "admin"), giaTri);
}

}  // namespace
}  // namespace web
