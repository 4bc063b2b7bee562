#include "wg/trang_thai.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/cau_hinh.h"
#include "data/van_ban.h"
#include "platform/process.h"
#include "platform/so_nguyen.h"
#include "wg/ap_dung.h"

namespace {

using Muc = BangTrangThai::value_type;

bool truocKhoa(const Muc& m, std::string_view khoa) { return std::string_view(m.first) < khoa; }

// A signed decimal integer ("+" or "-" allowed, nothing else around it).
// Not a number: 0. Beyond the range: the nearest limit, since a counter that
// large is still a very large counter.
int64_t docSo(std::string_view so) {
  if (so.size() > 1 && so[0] == '+' && so[1] != '-') so.remove_prefix(1);
  using GioiHan = std::numeric_limits<int64_t>;
  if (auto v = platform::docSoNguyen(so, GioiHan::min(), GioiHan::max())) return *v;
  if (!platform::laDangSoNguyen(so)) return 0;
  return so[0] == '-' ? GioiHan::min() : GioiHan::max();
}

// The part of s up to the next c (or its end); s moves past it and the c.
std::string_view cat(std::string_view& s, char c) {
  size_t i = s.find(c);
  std::string_view phan = s.substr(0, i);
  s.remove_prefix(i == std::string_view::npos ? s.size() : i + 1);
  return phan;
}

}  // namespace

BangTrangThai::BangTrangThai(std::initializer_list<value_type> muc)
    : BangTrangThai(std::vector<value_type>(muc)) {}

BangTrangThai::BangTrangThai(std::vector<value_type> muc) {
  // Stable, so that of equal keys the later stays last and is the one kept.
  std::stable_sort(muc.begin(), muc.end(),
                   [](const Muc& a, const Muc& b) { return a.first < b.first; });
  std::vector<value_type> ra;
  ra.reserve(muc.size());
  for (Muc& m : muc) {
    if (!ra.empty() && ra.back().first == m.first) {
      ra.back() = std::move(m);
    } else {
      ra.push_back(std::move(m));
    }
  }
  muc_ = std::make_shared<std::vector<value_type>>(std::move(ra));
}

BangTrangThai::const_iterator BangTrangThai::begin() const {
  static const std::vector<value_type> kRong;
  return muc_ ? muc_->cbegin() : kRong.cbegin();
}

BangTrangThai::const_iterator BangTrangThai::end() const {
  static const std::vector<value_type> kRong;
  return muc_ ? muc_->cend() : kRong.cend();
}

BangTrangThai::const_iterator BangTrangThai::find(std::string_view khoa) const {
  if (!muc_) return end();
  auto it = std::lower_bound(muc_->cbegin(), muc_->cend(), khoa, truocKhoa);
  return it != muc_->cend() && it->first == khoa ? it : end();
}

const TrangThaiPeer& BangTrangThai::at(std::string_view khoa) const {
  auto it = find(khoa);
  if (it == end()) throw std::out_of_range("BangTrangThai::at");
  return it->second;
}

TrangThaiPeer& BangTrangThai::operator[](const std::string& khoa) {
  if (!muc_) {
    muc_ = std::make_shared<std::vector<value_type>>();
  } else if (muc_.use_count() > 1) {
    muc_ = std::make_shared<std::vector<value_type>>(*muc_);
  }
  auto it = std::lower_bound(muc_->begin(), muc_->end(), std::string_view(khoa), truocKhoa);
  if (it == muc_->end() || it->first != khoa) it = muc_->insert(it, {khoa, TrangThaiPeer{}});
  return it->second;
}

BangTrangThai docDump(const std::string& dump) {
  // Read in place: the dump of ten thousand peers is two megabytes.
  std::string_view conLai = catKhoangTrangXem(dump);
  std::vector<Muc> muc;
  muc.reserve(static_cast<size_t>(std::count(conLai.begin(), conLai.end(), '\n')));
  cat(conLai, '\n');  // the interface
  std::string_view truong[7];
  while (!conLai.empty()) {
    std::string_view dong = cat(conLai, '\n');
    // The first seven of its tab-separated fields; a trailing tab ends an
    // empty last field.
    size_t n = 0;
    for (;;) {
      size_t i = dong.find('\t');
      truong[n++] = dong.substr(0, i);
      if (i == std::string_view::npos || n == 7) break;
      dong.remove_prefix(i + 1);
    }
    if (n < 7) continue;
    std::string_view diemCuoi = truong[2] == "(none)" ? std::string_view() : truong[2];
    muc.emplace_back(
        std::string(truong[0]),
        TrangThaiPeer{docSo(truong[4]), docSo(truong[5]), docSo(truong[6]), std::string(diemCuoi)});
  }
  return BangTrangThai(std::move(muc));
}

TrangThaiWG DieuKhienWG::trangThaiWG(std::chrono::milliseconds thoiHan) {
  TrangThaiWG tt;
  DuongDanWG dd = duongDanWG(mt_);
  if (!dd.coCai) return tt;
  // Standard output only. A dump is read by whoever waits for it: a command
  // that hangs holds up the loads that came during it, not one more each.
  // It is parsed once for all of them, and its text is gone before they
  // build their pages.
  platform::CachChay cach;
  cach.thoiHan = thoiHan;
  KetQua<BangTrangThai> kq = lanTrangThai_.chay([&]() -> KetQua<BangTrangThai> {
    KetQua<std::string> dump = mt_.chayChuongTrinh(dd.wgExe, {"show", tenTunnel(), "dump"}, cach);
    if (dump.loi) return {{}, dump.loi};
    return {docDump(dump.giaTri), Loi()};
  });
  if (kq.loi) return tt;
  tt.peers = std::move(kq.giaTri);
  tt.dangChay = true;
  std::lock_guard<std::mutex> giu(muSau_);
  if (sauTrangThai_) sauTrangThai_(tt);
  return tt;
}

void DieuKhienWG::datSauTrangThai(std::function<void(const TrangThaiWG&)> sau) {
  std::lock_guard<std::mutex> giu(muSau_);
  sauTrangThai_ = std::move(sau);
}
