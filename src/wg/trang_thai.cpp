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

uint64_t dauKhoa(std::string_view khoa) {
  uint64_t so = 0;
  for (size_t i = 0; i < 8; ++i) {
    so = so << 8 | (i < khoa.size() ? static_cast<unsigned char>(khoa[i]) : 0u);
  }
  return so;
}

BangTrangThai::BangTrangThai(std::vector<value_type> muc) {
  // Sorted through an index by the keys' numbers first; of equal keys the
  // later in muc is the one kept.
  struct ThuTu {
    uint64_t dau;
    size_t i;
  };
  std::vector<ThuTu> thuTu(muc.size());
  for (size_t i = 0; i < muc.size(); ++i) thuTu[i] = {dauKhoa(muc[i].first), i};
  std::sort(thuTu.begin(), thuTu.end(), [&](const ThuTu& a, const ThuTu& b) {
    if (a.dau != b.dau) return a.dau < b.dau;
    int c = muc[a.i].first.compare(muc[b.i].first);
    return c != 0 ? c < 0 : a.i < b.i;
  });
  dl_ = std::make_shared<DuLieu>();
  dl_->muc.reserve(muc.size());
  dl_->dau.reserve(muc.size());
  for (const ThuTu& t : thuTu) {
    Muc& m = muc[t.i];
    if (!dl_->muc.empty() && dl_->dau.back() == t.dau && dl_->muc.back().first == m.first) {
      dl_->muc.back() = std::move(m);
    } else {
      dl_->muc.push_back(std::move(m));
      dl_->dau.push_back(t.dau);
    }
  }
}

BangTrangThai::const_iterator BangTrangThai::begin() const {
  static const std::vector<value_type> kRong;
  return dl_ ? dl_->muc.cbegin() : kRong.cbegin();
}

BangTrangThai::const_iterator BangTrangThai::end() const {
  static const std::vector<value_type> kRong;
  return dl_ ? dl_->muc.cend() : kRong.cend();
}

namespace {

// Where khoa is or would go in d.
size_t viTri(const std::vector<Muc>& muc, const std::vector<uint64_t>& dau, std::string_view khoa) {
  const uint64_t so = dauKhoa(khoa);
  size_t i = static_cast<size_t>(std::lower_bound(dau.begin(), dau.end(), so) - dau.begin());
  while (i < dau.size() && dau[i] == so && std::string_view(muc[i].first) < khoa) ++i;
  return i;
}

}  // namespace

BangTrangThai::const_iterator BangTrangThai::find(std::string_view khoa) const {
  if (!dl_) return end();
  size_t i = viTri(dl_->muc, dl_->dau, khoa);
  return i < dl_->muc.size() && dl_->muc[i].first == khoa ? dl_->muc.cbegin() + i : end();
}

const TrangThaiPeer& BangTrangThai::at(std::string_view khoa) const {
  auto it = find(khoa);
  if (it == end()) throw std::out_of_range("BangTrangThai::at");
  return it->second;
}

TrangThaiPeer& BangTrangThai::operator[](const std::string& khoa) {
  if (!dl_) {
    dl_ = std::make_shared<DuLieu>();
  } else if (dl_.use_count() > 1) {
    dl_ = std::make_shared<DuLieu>(*dl_);
  }
  size_t i = viTri(dl_->muc, dl_->dau, khoa);
  if (i == dl_->muc.size() || dl_->muc[i].first != khoa) {
    dl_->muc.insert(dl_->muc.begin() + static_cast<std::ptrdiff_t>(i), {khoa, TrangThaiPeer{}});
    dl_->dau.insert(dl_->dau.begin() + static_cast<std::ptrdiff_t>(i), dauKhoa(khoa));
  }
  return dl_->muc[i].second;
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
  // About the last one's size, and a little more for peers added since.
  const size_t coCuoi = coDumpCuoi_.load();
  cach.duKienDauRa = coCuoi + coCuoi / 8;
  KetQua<BangTrangThai> kq = lanTrangThai_.chay([&]() -> KetQua<BangTrangThai> {
    KetQua<std::string> dump = mt_.chayChuongTrinh(dd.wgExe, {"show", tenTunnel(), "dump"}, cach);
    if (dump.loi) return {{}, dump.loi};
    coDumpCuoi_.store(dump.giaTri.size());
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
