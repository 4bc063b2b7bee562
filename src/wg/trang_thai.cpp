#include "wg/trang_thai.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "data/cau_hinh.h"
#include "data/van_ban.h"
#include "platform/process.h"
#include "platform/so_nguyen.h"
#include "wg/ap_dung.h"

namespace {

std::vector<std::string> tach(const std::string& s, char phanCach) {
  std::vector<std::string> phan;
  size_t dau = 0;
  for (;;) {
    size_t cuoi = s.find(phanCach, dau);
    if (cuoi == std::string::npos) {
      phan.push_back(s.substr(dau));
      return phan;
    }
    phan.push_back(s.substr(dau, cuoi - dau));
    dau = cuoi + 1;
  }
}

// A signed decimal integer ("+" or "-" allowed, nothing else around it).
// Not a number: 0. Beyond the range: the nearest limit, since a counter that
// large is still a very large counter.
int64_t docSo(const std::string& s) {
  std::string_view so = s;
  if (so.size() > 1 && so[0] == '+' && so[1] != '-') so.remove_prefix(1);
  using GioiHan = std::numeric_limits<int64_t>;
  if (auto v = platform::docSoNguyen(so, GioiHan::min(), GioiHan::max())) return *v;
  if (!platform::laDangSoNguyen(so)) return 0;
  return so[0] == '-' ? GioiHan::min() : GioiHan::max();
}

}  // namespace

BangTrangThai docDump(const std::string& dump) {
  BangTrangThai bang;
  std::vector<std::string> dong = tach(catKhoangTrang(dump), '\n');
  for (size_t i = 1; i < dong.size(); ++i) {
    std::vector<std::string> truong = tach(dong[i], '\t');
    if (truong.size() < 7) continue;
    std::string diemCuoi = truong[2] == "(none)" ? "" : std::move(truong[2]);
    bang[std::move(truong[0])] =
        TrangThaiPeer{docSo(truong[4]), docSo(truong[5]), docSo(truong[6]), std::move(diemCuoi)};
  }
  return bang;
}

TrangThaiWG DieuKhienWG::trangThaiWG(std::chrono::milliseconds thoiHan) {
  TrangThaiWG tt;
  DuongDanWG dd = duongDanWG(mt_);
  if (!dd.coCai) return tt;
  // Standard output only. A dump is read by whoever waits for it: a command
  // that hangs holds up the loads that came during it, not one more each.
  platform::CachChay cach;
  cach.thoiHan = thoiHan;
  KetQua<std::string> kq = lanTrangThai_.chay([&] {
    return mt_.chayChuongTrinh(dd.wgExe, {"show", tenTunnel(), "dump"}, cach);
  });
  if (kq.loi) return tt;
  tt.peers = docDump(kq.giaTri);
  tt.dangChay = true;
  std::lock_guard<std::mutex> giu(muSau_);
  if (sauTrangThai_) sauTrangThai_(tt);
  return tt;
}

void DieuKhienWG::datSauTrangThai(std::function<void(const TrangThaiWG&)> sau) {
  std::lock_guard<std::mutex> giu(muSau_);
  sauTrangThai_ = std::move(sau);
}
