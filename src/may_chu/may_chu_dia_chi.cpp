// The listen address and the limits' setting, read from their texts.
#include <sstream>

#include "data/kiem_tra_dia_chi.h"
#include "may_chu/may_chu.h"
#include "platform/so_nguyen.h"

namespace web {

namespace {

// Digits only, at most twelve of them; -1 otherwise.
long long soDuong(const std::string& s) {
  // s[0] is defined even for an empty s, where it reads the terminating zero.
  if (s.size() > 12 || s[0] == '-') return -1;
  return platform::docSoNguyen(s, 0, 999999999999).value_or(-1);
}

}  // namespace

std::string diaChiHieuLuc(const std::string& diaChi) {
  return diaChi.empty() ? kDiaChiMacDinh : diaChi;
}

// An empty text is replaced by the default first, so it passes through the same checks. A bare
// "8777" has no colon and gets its own message before the split is tried.
KetQua<DiaChiNghe> tachDiaChi(const std::string& vao) {
  KetQua<DiaChiNghe> kq;
  std::string diaChi = diaChiHieuLuc(vao);
  if (diaChi.find(':') == std::string::npos) {
    kq.loi = Loi("dia chi " + diaChi + " thieu cong");
    return kq;
  }
  HostCong hc = tachHostCong(diaChi);
  // "[::1]" has its colons inside the brackets: no port after them.
  if (hc.dang == HostCong::SaiNgoac || !hc.coCong) {
    kq.loi = Loi("dia chi " + diaChi + " sai");
    return kq;
  }
  if (hc.dang == HostCong::NhieuHaiCham) {
    kq.loi = Loi("dia chi " + diaChi + " co qua nhieu dau hai cham");
    return kq;
  }
  if (!laCongHopLe(hc.cong)) {
    kq.loi = Loi("dia chi " + diaChi + ": cong phai la so tu 1 den 65535");
    return kq;
  }
  // The port stays text here; it becomes a number when the listener resolves it.
  kq.giaTri = {hc.host, hc.cong};
  return kq;
}

GioiHanMayChu thatChatGioiHan(GioiHanMayChu goc, const std::string& caiDat) {
  std::istringstream vao(caiDat);
  std::string muc;
  while (std::getline(vao, muc, ',')) {
    size_t bang = muc.find('=');
    if (bang == std::string::npos) continue;
    std::string ten = muc.substr(0, bang);
    long long so = soDuong(muc.substr(bang + 1));
    // Zero and unreadable numbers skip the entry, so the setting cannot make a deadline or the
    // connection cap zero.
    if (so <= 0) continue;
    auto ms = std::chrono::milliseconds(so);
    // Each test is against the value as lowered so far, so the smallest of repeated entries
    // stands. From a two-minute wait, "cho=60000,cho=90000" leaves 60000, and "cho=180000" alone
    // changes nothing. Unknown names match no test and are ignored.
    if (ten == "dau" && ms < goc.dauYeuCau) goc.dauYeuCau = ms;
    if (ten == "cho" && ms < goc.cho) goc.cho = ms;
    if (ten == "ghi" && ms < goc.ghi) goc.ghi = ms;
    if (ten == "ketnoi" && static_cast<size_t>(so) < goc.ketNoiToiDa) {
      goc.ketNoiToiDa = static_cast<size_t>(so);
    }
  }
  return goc;
}

}  // namespace web
