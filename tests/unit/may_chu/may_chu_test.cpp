// The listen address and the limits' setting read from their texts.
#include "may_chu/may_chu.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The port stays text but must be plain digits from 1 to 65535; "0000080" is refused despite its
// value. Brackets are removed from an IPv6 host and required around it, since "::1:80" does not
// show where the host ends. An empty host, as in ":80", is valid and stays empty, while wholly
// empty text yields the default address.
TEST(DiaChiNghe, FormsAndPorts) {
  struct Ca {
    const char* vao;
    bool hopLe;
    const char* host;
    const char* cong;
  } bang[] = {
      {"", true, "127.0.0.1", "8777"},
      {"127.0.0.1:8777", true, "127.0.0.1", "8777"},
      {":80", true, "", "80"},
      {"[::1]:1", true, "::1", "1"},
      {"localhost:65535", true, "localhost", "65535"},
      {"127.0.0.1:99999", false, "", ""},
      {"127.0.0.1:65536", false, "", ""},
      {"127.0.0.1:0", false, "", ""},
      {"127.0.0.1:", false, "", ""},
      {"127.0.0.1:-1", false, "", ""},
      {"127.0.0.1:+80", false, "", ""},
      {"127.0.0.1: 80", false, "", ""},
      {"127.0.0.1:http", false, "", ""},
      {"127.0.0.1:0000080", false, "", ""},
      {"127.0.0.1", false, "", ""},
      {"::1:80", false, "", ""},
      {"[::1:80", false, "", ""},
      {"[a]b]:80", false, "", ""},
      {"[::1]x:80", false, "", ""},
  };
  for (const Ca& ca : bang) {
    KetQua<web::DiaChiNghe> kq = web::tachDiaChi(ca.vao);
    EXPECT_EQ(!kq.loi, ca.hopLe) << ca.vao << ": " << kq.loi.text();
    // A refused row has no host or port to compare, so only the error is checked.
    if (!ca.hopLe) continue;
    EXPECT_EQ(kq.giaTri.host, ca.host) << ca.vao;
    EXPECT_EQ(kq.giaTri.cong, ca.cong) << ca.vao;
  }
  // Only empty text is replaced by the default; ":9" comes back as written, without a host being
  // filled in.
  EXPECT_EQ(web::diaChiHieuLuc(""), "127.0.0.1:8777");
  EXPECT_EQ(web::diaChiHieuLuc(":9"), ":9");
}

// The shape of the address is checked before its port. "[::1]:80:81" is therefore reported as
// malformed, whereas "a:[80]" splits at its only colon and fails later because "[80]" is not a
// number.
TEST(DiaChiNghe, EachRefusalSaysWhatIsWrong) {
  const struct {
    const char* vao;
    const char* loi;
  } bang[] = {
      {"127.0.0.1", "dia chi 127.0.0.1 thieu cong"},
      {"[::1]", "dia chi [::1] sai"},
      {"[::1:80", "dia chi [::1:80 sai"},
      {"[::1]:80:81", "dia chi [::1]:80:81 sai"},
      {"::1:80", "dia chi ::1:80 co qua nhieu dau hai cham"},
      {"a]:80", "dia chi a]:80 co qua nhieu dau hai cham"},
      {"a:[80]", "dia chi a:[80]: cong phai la so tu 1 den 65535"},
      {"127.0.0.1:0", "dia chi 127.0.0.1:0: cong phai la so tu 1 den 65535"},
  };
  for (const auto& c : bang) EXPECT_EQ(web::tachDiaChi(c.vao).loi.text(), c.loi) << c.vao;
}

// A setting can lower a limit but not raise it, and an entry that is too large, zero, negative,
// unreadable or unknown leaves its limit as it was. Entries are judged one by one, so "ghi=10"
// changes the write limit and nothing else.
TEST(GioiHanMayChu, SettingOnlyTightens) {
  // The expected values are taken from this default object, so the rows for unchanged limits hold
  // whatever the defaults are.
  web::GioiHanMayChu goc;
  struct Ca {
    const char* caiDat;
    std::chrono::milliseconds dau, cho, ghi;
    size_t ketNoi;
  } bang[] = {
      {"", goc.dauYeuCau, goc.cho, goc.ghi, goc.ketNoiToiDa},
      {"dau=1500,cho=2000,ghi=3000,ketnoi=40", 1500ms, 2000ms, 3000ms, 40},
      {"dau=999999999,ketnoi=5000", goc.dauYeuCau, goc.cho, goc.ghi, goc.ketNoiToiDa},
      {"dau=0,cho=-5,ghi=abc,ketnoi=,x=1,dau", goc.dauYeuCau, goc.cho, goc.ghi,
       goc.ketNoiToiDa},
      {"ghi=10", goc.dauYeuCau, goc.cho, 10ms, goc.ketNoiToiDa},
  };
  for (const Ca& ca : bang) {
    web::GioiHanMayChu gh = web::thatChatGioiHan(goc, ca.caiDat);
    EXPECT_EQ(gh.dauYeuCau, ca.dau) << ca.caiDat;
    EXPECT_EQ(gh.cho, ca.cho) << ca.caiDat;
    EXPECT_EQ(gh.ghi, ca.ghi) << ca.caiDat;
    EXPECT_EQ(gh.ketNoiToiDa, ca.ketNoi) << ca.caiDat;
  }
}

// An action registered after the stop runs at once, inside khiDung; one registered before it waits
// for dung. In both orders a repeated dung does not run it again.
TEST(TinHieuDung, RegisteredActionRunsOnceWhenEverTheStopComes) {
  web::TinHieuDung truoc;
  truoc.dung();
  int lan = 0;
  truoc.khiDung([&] { ++lan; });
  EXPECT_EQ(lan, 1);
  truoc.dung();
  EXPECT_EQ(lan, 1);
  EXPECT_TRUE(truoc.cho(0ms));

  web::TinHieuDung sau;
  // Before the stop, cho gives up after the given time and returns false; once stopped it returns
  // true even with no time to wait.
  EXPECT_FALSE(sau.cho(10ms));
  sau.khiDung([&] { ++lan; });
  sau.dung();
  sau.dung();
  // lan carries over from the first half, so 2 means one run for each of the two signals.
  EXPECT_EQ(lan, 2);
  // Removing the registration does not undo the stop.
  sau.boDangKy();
  EXPECT_TRUE(sau.daDung());
}

}  // namespace
