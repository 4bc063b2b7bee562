// The Host check in front of the router and the headers on every answer.
#include "may_chu/bao_ve.h"

#include <gtest/gtest.h>

#include <string>

namespace web {
namespace {

// Builds the request by hand, so no socket is involved. The address and port passed here stand for
// the connection the client reached. They are set apart from the Host header, which lets a row
// make the two disagree.
YeuCau yeuCauToi(const std::string& diaChiMay, uint16_t cong, const CapGiaTri& tieuDe) {
  YeuCau r;
  r.phuongThuc = "GET";
  r.duongDan = r.duongDanGoc = "/";
  r.diaChiMay = diaChiMay;
  r.congMay = cong;
  r.tieuDe = tieuDe;
  return r;
}

TEST(BaoVe, HostMustNameThisServerAndItsPort) {
  struct Ca {
    std::string diaChiMay;  // the address the connection reached
    uint16_t cong;
    std::string tenMayNghe;
    CapGiaTri tieuDe;
    bool hopLe;
  };
  const Ca cac[] = {
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "127.0.0.1:8777"}}, true},
      {"127.0.0.1", 8777, "127.0.0.1", {{"host", "localhost:8777"}}, true},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "LocalHost:8777"}}, true},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "evil.example"}}, false},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "evil.example:8777"}}, false},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "localhost.evil.example:8777"}}, false},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "127.0.0.1:8778"}}, false},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "127.0.0.1"}}, false},
      {"127.0.0.1", 80, "127.0.0.1", {{"Host", "127.0.0.1"}}, true},
      {"127.0.0.1", 80, "127.0.0.1", {{"Host", "localhost"}}, true},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "127.0.0.1:08777"}}, true},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "127.0.0.1:8777:1"}}, false},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "127.0.0.1:"}}, false},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "127.0.0.1:+8777"}}, false},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "127.0.0.2:8777"}}, false},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "2130706433:8777"}}, false},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "127.1:8777"}}, false},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", "0x7f.0.0.1:8777"}}, false},
      {"127.0.0.1", 8777, "127.0.0.1", {{"Host", ""}}, false},
      {"127.0.0.1", 8777, "127.0.0.1", {}, false},
      {"127.0.0.1",
       8777,
       "127.0.0.1",
       {{"Host", "127.0.0.1:8777"}, {"Host", "evil.example"}},
       false},
      // Listening on every interface: the address the client reached counts.
      {"192.168.1.5", 8777, "", {{"Host", "192.168.1.5:8777"}}, true},
      {"::ffff:192.168.1.5", 8777, "", {{"Host", "192.168.1.5:8777"}}, true},
      {"192.168.1.5", 8777, "0.0.0.0", {{"Host", "192.168.1.6:8777"}}, false},
      {"::1", 8777, "::", {{"Host", "[::1]:8777"}}, true},
      {"::1", 8777, "::", {{"Host", "[0:0::1]:8777"}}, true},
      {"::1", 8777, "::", {{"Host", "::1:8777"}}, false},
      {"::1", 8777, "::", {{"Host", "[::1]"}}, false},
      {"::1", 8777, "::", {{"Host", "[::1:8777"}}, false},
      // A name in the listen address is this server's own name.
      {"10.0.0.1", 8777, "vpn.congty.vn", {{"Host", "VPN.congty.vn:8777"}}, true},
      {"10.0.0.1", 8777, "vpn.congty.vn", {{"Host", "vpn.congty.vn.evil:8777"}}, false},
  };
  for (const Ca& ca : cac) {
    // The label for a failed row is the first header's value. The empty case is tested first
    // because front() on an empty vector is undefined.
    std::string ten = ca.tieuDe.empty() ? "(none)" : ca.tieuDe.front().second;
    EXPECT_EQ(hostHopLe(yeuCauToi(ca.diaChiMay, ca.cong, ca.tieuDe), ca.tenMayNghe), ca.hopLe)
        << ten << " at " << ca.diaChiMay << ":" << ca.cong;
  }
}

// Collects every value of a header in the order it was added, comparing the name with exact case.
// Returning a list instead of the first match lets a test notice a header that was added twice,
// since the expected one-element vector would no longer be equal.
std::vector<std::string> giaTri(const TraLoi& w, const std::string& ten) {
  std::vector<std::string> ra;
  for (const auto& [k, v] : w.tieuDe) {
    if (k == ten) ra.push_back(v);
  }
  return ra;
}

// One wrapped handler is called twice, first with a foreign Host and then with the right one. The
// second call shows that the first was stopped by its Host and not by a wrapper that never calls
// the handler.
TEST(BaoVe, AWrongHostIsAnswered421BeforeTheHandlerRuns) {
  bool daChay = false;
  // daChay is captured by reference, so it must outlive h. It is still false after the refused
  // call and turns true only in the accepted one.
  XuLy h = baoVe("127.0.0.1:8777", [&](const YeuCau&, TraLoi& w) {
    daChay = true;
    w.trangHtml("trang");
  });
  TraLoi w;
  h(yeuCauToi("127.0.0.1", 8777, {{"Host", "evil.example:8777"}}), w);
  EXPECT_FALSE(daChay);
  EXPECT_EQ(w.trangThai, 421);
  EXPECT_EQ(w.than, "421 Misdirected Request\n");
  // The refusal carries the protective headers too, not just answers that come from the handler.
  EXPECT_EQ(giaTri(w, "X-Frame-Options"), std::vector<std::string>{"DENY"});

  // A fresh answer is used because w already holds the 421 status, body and headers.
  TraLoi dung;
  h(yeuCauToi("127.0.0.1", 8777, {{"Host", "127.0.0.1:8777"}}), dung);
  EXPECT_TRUE(daChay);
  EXPECT_EQ(dung.than, "trang");
}

// Four paths make the handler answer in different ways: nothing written, a not-found answer, a
// redirect, and a policy of its own. The same header checks then run on each, so a header lost or
// doubled on one kind of answer fails with that path in the message.
TEST(BaoVe, EveryAnswerCarriesTheHeadersOnceAndAHandlersPolicyStays) {
  XuLy h = baoVe("127.0.0.1:8777", [](const YeuCau& r, TraLoi& w) {
    if (r.duongDan == "/bocai/") w.tieuDe.emplace_back("Content-Security-Policy", "sandbox");
    if (r.duongDan == "/404") w.khongThay();
    if (r.duongDan == "/303") w.chuyenHuong(303, "/login");
  });
  for (const char* duongDan : {"/", "/404", "/303", "/bocai/"}) {
    YeuCau r = yeuCauToi("127.0.0.1", 8777, {{"Host", "127.0.0.1:8777"}});
    r.duongDan = duongDan;
    TraLoi w;
    h(r, w);
    EXPECT_EQ(giaTri(w, "X-Frame-Options"), std::vector<std::string>{"DENY"}) << duongDan;
    EXPECT_EQ(giaTri(w, "X-Content-Type-Options"), std::vector<std::string>{"nosniff"}) << duongDan;
    EXPECT_EQ(giaTri(w, "Referrer-Policy"), std::vector<std::string>{"same-origin"}) << duongDan;
    std::vector<std::string> csp = giaTri(w, "Content-Security-Policy");
    std::vector<std::string> mongDoi = {kChinhSachNoiDung};
    // For "/bocai/" the expected list is "sandbox" followed by kChinhSachNoiDung: the common
    // policy is added after the handler's and does not replace it. Browsers enforce all policies
    // they receive, so the handler's can only restrict further.
    if (std::string(duongDan) == "/bocai/") mongDoi.insert(mongDoi.begin(), "sandbox");
    EXPECT_EQ(csp, mongDoi) << duongDan;
  }
  EXPECT_NE(std::string(kChinhSachNoiDung).find("frame-ancestors 'none'"), std::string::npos);
}

}  // namespace
}  // namespace web
