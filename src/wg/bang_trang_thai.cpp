#include "wg/bang_trang_thai.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <stdexcept>

#include "wg/chi_muc_dump.h"

namespace {

using Muc = BangTrangThai::value_type;

// Where tim() answers from.
enum Cach : uint8_t {
  kTungDong,  // a dump's lines, read one by one as asked
  kChiMuc,    // the index over a dump's lines
  kMuc,       // the sorted entries
};

}  // namespace

struct BangTrangThai::DuLieu {
  // The entries sorted by key, keys unique, and beside each its key's
  // number: a table built by hand, or a dump's once something needed every
  // peer in order. Set before coMuc; changed afterwards by operator[] alone.
  std::vector<Muc> muc;
  std::vector<uint64_t> dau;
  std::atomic<bool> coMuc{true};
  std::atomic<uint8_t> cach{kMuc};
  // The endpoints of the entries given by hand and of the peers read one by
  // one, which their views point to.
  std::deque<std::string> kho;

  // A dump's lines. Under mu until cach becomes kChiMuc (its index built);
  // read without a lock afterwards.
  std::mutex mu;
  ChiMucDump dump;
  // Under mu while cach is kTungDong: the peers read one by one. They
  // outlive the reading, since callers hold pointers into them.
  std::deque<Muc> le;
  int lanTim = 0;
};

namespace {

using DuLieu = BangTrangThai::DuLieu;

// p's endpoint, copied into the table's own texts.
void giuDiemCuoi(DuLieu& d, TrangThaiPeer& p) {
  if (p.DiemCuoi.empty()) return;
  d.kho.emplace_back(p.DiemCuoi);
  p.DiemCuoi = d.kho.back();
}

// The sorted entries, from the index's lines.
void lapMuc(DuLieu& d) {
  const auto theoThuTu = d.dump.theoThuTu();
  d.muc.reserve(theoThuTu.size());
  d.dau.reserve(theoThuTu.size());
  for (const auto& [khoa, peer] : theoThuTu) {
    d.muc.emplace_back(std::string(khoa), *peer);
    d.dau.push_back(dauKhoa(khoa));
  }
}

// khoa's line, read alone: of a repeated key the last line that is a peer.
const TrangThaiPeer* timDong(DuLieu& d, std::string_view khoa) {
  for (const Muc& m : d.le) {
    if (m.first == khoa) return &m.second;
  }
  TrangThaiPeer p;
  if (!d.dump.docMot(khoa, p)) return nullptr;
  giuDiemCuoi(d, p);  // the dump's text goes once the index is built
  d.le.emplace_back(std::string(khoa), p);
  return &d.le.back().second;
}

// Sorted through an index by the keys' numbers first; of equal keys the
// later in muc is the one kept.
void sapXep(std::vector<Muc> muc, DuLieu& d) {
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
  d.muc.clear();
  d.dau.clear();
  d.muc.reserve(muc.size());
  d.dau.reserve(muc.size());
  for (const ThuTu& t : thuTu) {
    Muc& m = muc[t.i];
    if (!d.muc.empty() && d.dau.back() == t.dau && d.muc.back().first == m.first) {
      d.muc.back() = std::move(m);
    } else {
      d.muc.push_back(std::move(m));
      d.dau.push_back(t.dau);
    }
  }
}

// Where khoa is or would go in the entries.
size_t viTri(const DuLieu& d, std::string_view khoa) {
  const uint64_t so = dauKhoa(khoa);
  size_t i = static_cast<size_t>(std::lower_bound(d.dau.begin(), d.dau.end(), so) - d.dau.begin());
  while (i < d.dau.size() && d.dau[i] == so && std::string_view(d.muc[i].first) < khoa) ++i;
  return i;
}

// The index of khoa in the entries; their number when it is not there.
size_t timViTri(const DuLieu& d, std::string_view khoa) {
  size_t i = viTri(d, khoa);
  return i < d.muc.size() && d.muc[i].first == khoa ? i : d.muc.size();
}

// Under d.mu, with cach still kTungDong.
void lapChiMucKhongKhoa(DuLieu& d) {
  d.dump.lapChiMuc();
  d.cach.store(kChiMuc, std::memory_order_release);
}

const std::vector<Muc>& rong() {
  static const std::vector<Muc> kRong;
  return kRong;
}

}  // namespace

uint64_t dauKhoa(std::string_view khoa) {
  if (khoa.size() >= 8) {  // every real key: one load
    const auto* b = reinterpret_cast<const unsigned char*>(khoa.data());
    return uint64_t{b[0]} << 56 | uint64_t{b[1]} << 48 | uint64_t{b[2]} << 40 |
           uint64_t{b[3]} << 32 | uint64_t{b[4]} << 24 | uint64_t{b[5]} << 16 |
           uint64_t{b[6]} << 8 | uint64_t{b[7]};
  }
  uint64_t so = 0;
  for (size_t i = 0; i < 8; ++i) {
    so = so << 8 | (i < khoa.size() ? static_cast<unsigned char>(khoa[i]) : 0u);
  }
  return so;
}

BangTrangThai::BangTrangThai(std::initializer_list<value_type> muc)
    : BangTrangThai(std::vector<value_type>(muc)) {}

BangTrangThai::BangTrangThai(std::vector<value_type> muc) : dl_(std::make_shared<DuLieu>()) {
  sapXep(std::move(muc), *dl_);
  for (Muc& m : dl_->muc) giuDiemCuoi(*dl_, m.second);
}

BangTrangThai BangTrangThai::tuDump(std::string dump) {
  BangTrangThai b;
  b.dl_ = std::make_shared<DuLieu>();
  DuLieu& d = *b.dl_;
  d.dump = ChiMucDump(std::move(dump));
  if (!d.dump.rong()) {
    d.coMuc.store(false, std::memory_order_relaxed);
    d.cach.store(kTungDong, std::memory_order_relaxed);
  }
  return b;
}

const BangTrangThai::DuLieu* BangTrangThai::dayDu() const {
  if (!dl_) return nullptr;
  DuLieu& d = *dl_;
  if (!d.coMuc.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> giu(d.mu);
    if (!d.coMuc.load(std::memory_order_relaxed)) {
      if (d.cach.load(std::memory_order_relaxed) == kTungDong) lapChiMucKhongKhoa(d);
      lapMuc(d);
      d.coMuc.store(true, std::memory_order_release);
    }
  }
  return &d;
}

const TrangThaiPeer* BangTrangThai::tim(std::string_view khoa) const {
  if (!dl_) return nullptr;
  DuLieu& d = *dl_;
  uint8_t cach = d.cach.load(std::memory_order_acquire);
  if (cach == kTungDong) {
    std::lock_guard<std::mutex> giu(d.mu);
    cach = d.cach.load(std::memory_order_relaxed);
    if (cach == kTungDong) {
      if (d.lanTim < kTimTungDong) {
        ++d.lanTim;
        return timDong(d, khoa);
      }
      lapChiMucKhongKhoa(d);
      cach = kChiMuc;
    }
  }
  if (cach == kChiMuc) return d.dump.tim(khoa);
  size_t i = timViTri(d, khoa);
  return i < d.muc.size() ? &d.muc[i].second : nullptr;
}

void BangTrangThai::seTim(size_t soKhoa) const {
  if (!dl_ || soKhoa <= kTimTungDong) return;
  DuLieu& d = *dl_;
  if (d.cach.load(std::memory_order_acquire) != kTungDong) return;
  std::lock_guard<std::mutex> giu(d.mu);
  if (d.cach.load(std::memory_order_relaxed) == kTungDong) lapChiMucKhongKhoa(d);
}

BangTrangThai::const_iterator BangTrangThai::begin() const {
  const DuLieu* d = dayDu();
  return d ? d->muc.cbegin() : rong().cbegin();
}

BangTrangThai::const_iterator BangTrangThai::end() const {
  const DuLieu* d = dayDu();
  return d ? d->muc.cend() : rong().cend();
}

size_t BangTrangThai::size() const {
  const DuLieu* d = dayDu();
  return d ? d->muc.size() : 0;
}

BangTrangThai::const_iterator BangTrangThai::find(std::string_view khoa) const {
  const DuLieu* d = dayDu();
  if (!d) return end();
  size_t i = timViTri(*d, khoa);
  return i < d->muc.size() ? d->muc.cbegin() + i : end();
}

const TrangThaiPeer& BangTrangThai::at(std::string_view khoa) const {
  auto it = find(khoa);
  if (it == end()) throw std::out_of_range("BangTrangThai::at");
  return it->second;
}

TrangThaiPeer& BangTrangThai::operator[](const std::string& khoa) {
  if (!dayDu()) {
    dl_ = std::make_shared<DuLieu>();
  } else if (dl_.use_count() > 1) {
    auto ban = std::make_shared<DuLieu>();
    ban->muc = dl_->muc;
    ban->dau = dl_->dau;
    for (Muc& m : ban->muc) giuDiemCuoi(*ban, m.second);
    dl_ = std::move(ban);
  }
  DuLieu& d = *dl_;
  d.cach.store(kMuc, std::memory_order_relaxed);  // lookups see what changes here
  size_t i = viTri(d, khoa);
  if (i == d.muc.size() || d.muc[i].first != khoa) {
    d.muc.insert(d.muc.begin() + static_cast<std::ptrdiff_t>(i), {khoa, TrangThaiPeer{}});
    d.dau.insert(d.dau.begin() + static_cast<std::ptrdiff_t>(i), dauKhoa(khoa));
  }
  return d.muc[i].second;
}

void BangTrangThai::dat(const std::string& khoa, const TrangThaiPeer& p) {
  TrangThaiPeer& o = (*this)[khoa];
  o = p;
  giuDiemCuoi(*dl_, o);
}
