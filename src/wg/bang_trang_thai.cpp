#include "wg/bang_trang_thai.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "data/van_ban.h"
#include "platform/so_nguyen.h"

namespace {

using Muc = BangTrangThai::value_type;

// A signed decimal integer ("+" or "-" allowed, nothing else around it).
// Not a number: 0. Beyond the range: the nearest limit, since a counter that
// large is still a very large counter.
int64_t docSo(std::string_view so) {
  // The usual counter first: digits alone, too few to overflow.
  if (!so.empty() && so.size() <= 18) {
    int64_t v = 0;
    size_t i = 0;
    for (; i < so.size() && so[i] >= '0' && so[i] <= '9'; ++i) v = v * 10 + (so[i] - '0');
    if (i == so.size()) return v;
  }
  if (so.size() > 1 && so[0] == '+' && so[1] != '-') so.remove_prefix(1);
  using GioiHan = std::numeric_limits<int64_t>;
  if (auto v = platform::docSoNguyen(so, GioiHan::min(), GioiHan::max())) return *v;
  if (!platform::laDangSoNguyen(so)) return 0;
  return so[0] == '-' ? GioiHan::min() : GioiHan::max();
}

// One peer line of a dump; false when it has fewer than 7 tab-separated
// fields. A trailing tab ends an empty last field; an endpoint of "(none)"
// reads as "".
bool docDong(std::string_view dong, Muc& ra) {
  std::string_view truong[7];
  size_t n = 0;
  for (;;) {
    size_t i = dong.find('\t');
    truong[n++] = dong.substr(0, i);
    if (i == std::string_view::npos || n == 7) break;
    dong.remove_prefix(i + 1);
  }
  if (n < 7) return false;
  std::string_view diemCuoi = truong[2] == "(none)" ? std::string_view() : truong[2];
  ra.first.assign(truong[0]);
  ra.second =
      TrangThaiPeer{docSo(truong[4]), docSo(truong[5]), docSo(truong[6]), std::string(diemCuoi)};
  return true;
}

// A peer line of the kept text: where it starts and its length.
struct DongTho {
  uint32_t batDau;
  uint32_t dai;
};

}  // namespace

struct BangTrangThai::DuLieu {
  // Read whole: the entries sorted by key, keys unique, and beside each its
  // key's number: a search compares numbers, not 44-character keys. Never
  // changed once day is set, except by operator[] on an unshared table.
  // Until then dau holds the numbers of the lines' keys, beside dong.
  std::vector<Muc> muc;
  std::vector<uint64_t> dau;
  std::atomic<bool> day{true};
  // Once read whole, for a large table: a hash over the numbers, each slot 0
  // or one more than the index of the first entry with its number, so that
  // a lookup takes a probe or two instead of a binary search. Empty: none.
  std::vector<uint32_t> bam;
  int dichBam = 0;

  // Until day is set, under mu: the dump's text, its peer lines in the
  // text's order, and the peers read one by one. le outlives the whole
  // reading, since callers hold pointers into it.
  std::mutex mu;
  std::string van;
  std::vector<DongTho> dong;
  std::deque<Muc> le;
  int lanTim = 0;
};

namespace {

using DuLieu = BangTrangThai::DuLieu;

constexpr uint64_t kNhanBam = 0x9E3779B97F4A7C15ull;
constexpr size_t kBamTu = 64;  // smaller tables are searched as quickly

void lapBam(DuLieu& d) {
  std::vector<uint32_t>().swap(d.bam);
  const size_t n = d.dau.size();
  if (n < kBamTu || n > std::numeric_limits<uint32_t>::max() / 4) return;
  int bit = 1;
  while ((size_t{1} << bit) < 2 * n) ++bit;
  d.dichBam = 64 - bit;
  d.bam.assign(size_t{1} << bit, 0);
  const size_t mat = d.bam.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && d.dau[i] == d.dau[i - 1]) continue;
    size_t o = static_cast<size_t>((d.dau[i] * kNhanBam) >> d.dichBam);
    while (d.bam[o] != 0) o = (o + 1) & mat;
    d.bam[o] = static_cast<uint32_t>(i + 1);
  }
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
  lapBam(d);
}

std::string_view dongCua(const DuLieu& d, const DongTho& t) {
  return std::string_view(d.van).substr(t.batDau, t.dai);
}

// The key field of a kept line: up to its first tab.
std::string_view khoaCua(const DuLieu& d, const DongTho& t) {
  std::string_view dong = dongCua(d, t);
  return dong.substr(0, dong.find('\t'));
}

// The whole text read into the sorted entries, each line straight into its
// place; the text goes.
void docHet(DuLieu& d) {
  // The lines by key, number first; of equal keys the later line first, so
  // that the first of them that is a peer is the one kept.
  std::vector<uint32_t> thuTu(d.dong.size());
  for (size_t i = 0; i < thuTu.size(); ++i) thuTu[i] = static_cast<uint32_t>(i);
  std::sort(thuTu.begin(), thuTu.end(), [&d](uint32_t a, uint32_t b) {
    if (d.dau[a] != d.dau[b]) return d.dau[a] < d.dau[b];
    int c = khoaCua(d, d.dong[a]).compare(khoaCua(d, d.dong[b]));
    return c != 0 ? c < 0 : a > b;
  });
  std::vector<uint64_t> dau;
  dau.reserve(thuTu.size());
  d.muc.reserve(thuTu.size());
  Muc m;
  for (uint32_t i : thuTu) {
    const DongTho& t = d.dong[i];
    if (!dau.empty() && dau.back() == d.dau[i] && d.muc.back().first == khoaCua(d, t)) continue;
    if (!docDong(dongCua(d, t), m)) continue;  // an earlier line of its key may be a peer
    d.muc.push_back(std::move(m));
    dau.push_back(d.dau[i]);
  }
  d.dau = std::move(dau);
  std::string().swap(d.van);
  std::vector<DongTho>().swap(d.dong);
  lapBam(d);
  d.day.store(true, std::memory_order_release);
}

// khoa's line, read alone: of a repeated key the last line that is a peer.
const TrangThaiPeer* timDong(DuLieu& d, std::string_view khoa) {
  for (const Muc& m : d.le) {
    if (m.first == khoa) return &m.second;
  }
  const uint64_t so = dauKhoa(khoa);
  Muc m;
  for (size_t i = d.dau.size(); i-- > 0;) {
    if (d.dau[i] != so || !docDong(dongCua(d, d.dong[i]), m) || m.first != khoa) continue;
    d.le.push_back(std::move(m));
    return &d.le.back().second;
  }
  return nullptr;
}

// The index of the first entry whose key has the number so; the table's
// size when there is none.
size_t dauTien(const DuLieu& d, uint64_t so) {
  if (d.bam.empty()) {
    size_t i =
        static_cast<size_t>(std::lower_bound(d.dau.begin(), d.dau.end(), so) - d.dau.begin());
    return i < d.dau.size() && d.dau[i] == so ? i : d.dau.size();
  }
  const size_t mat = d.bam.size() - 1;
  for (size_t o = static_cast<size_t>((so * kNhanBam) >> d.dichBam); d.bam[o] != 0;
       o = (o + 1) & mat) {
    if (d.dau[d.bam[o] - 1] == so) return d.bam[o] - 1;
  }
  return d.dau.size();
}

// The index of khoa in the whole table; the table's size when it is not there.
size_t timViTri(const DuLieu& d, std::string_view khoa) {
  const uint64_t so = dauKhoa(khoa);
  for (size_t i = dauTien(d, so); i < d.dau.size() && d.dau[i] == so; ++i) {
    if (d.muc[i].first == khoa) return i;
  }
  return d.dau.size();
}

// Where khoa is or would go in the whole table.
size_t viTri(const DuLieu& d, std::string_view khoa) {
  const uint64_t so = dauKhoa(khoa);
  size_t i = static_cast<size_t>(std::lower_bound(d.dau.begin(), d.dau.end(), so) - d.dau.begin());
  while (i < d.dau.size() && d.dau[i] == so && std::string_view(d.muc[i].first) < khoa) ++i;
  return i;
}

// The number of a key field that starts at p: its bytes up to a tab or the
// line's end, at most eight.
uint64_t dauTruong(const char* p, const char* het) {
  size_t n = 0;
  while (n < 8 && p + n < het && p[n] != '\t') ++n;
  return dauKhoa(std::string_view(p, n));
}

const std::vector<Muc>& rong() {
  static const std::vector<Muc> kRong;
  return kRong;
}

}  // namespace

uint64_t dauKhoa(std::string_view khoa) {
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
}

BangTrangThai BangTrangThai::tuDump(std::string dump) {
  BangTrangThai b;
  b.dl_ = std::make_shared<DuLieu>();
  DuLieu& d = *b.dl_;
  const std::string_view van = catKhoangTrangXem(dump);
  const size_t dauVan = static_cast<size_t>(van.data() - dump.data());
  // The first line is the interface, with the server's private key: never
  // a peer, never kept.
  const size_t sauGiaoDien = van.find('\n');
  if (sauGiaoDien == std::string_view::npos) return b;
  d.van = std::move(dump);
  if (d.van.size() > std::numeric_limits<uint32_t>::max()) {
    d.van.clear();  // far beyond any dump: read as empty
    return b;
  }
  const char* p = d.van.data() + dauVan + sauGiaoDien + 1;
  const char* het = d.van.data() + dauVan + van.size();
  const size_t soDong = static_cast<size_t>(std::count(p, het, '\n')) + 1;
  d.dong.reserve(soDong);
  d.dau.reserve(soDong);
  while (p < het) {
    const char* cuoi = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(het - p)));
    if (cuoi == nullptr) cuoi = het;
    d.dong.push_back({static_cast<uint32_t>(p - d.van.data()), static_cast<uint32_t>(cuoi - p)});
    d.dau.push_back(dauTruong(p, cuoi));
    p = cuoi + 1;
  }
  if (!d.dong.empty()) d.day.store(false, std::memory_order_relaxed);
  return b;
}

const BangTrangThai::DuLieu* BangTrangThai::dayDu() const {
  if (!dl_) return nullptr;
  if (!dl_->day.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> giu(dl_->mu);
    if (!dl_->day.load(std::memory_order_relaxed)) docHet(*dl_);
  }
  return dl_.get();
}

const TrangThaiPeer* BangTrangThai::tim(std::string_view khoa) const {
  if (!dl_) return nullptr;
  if (!dl_->day.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> giu(dl_->mu);
    if (!dl_->day.load(std::memory_order_relaxed)) {
      if (dl_->lanTim < kTimTungDong) {
        ++dl_->lanTim;
        return timDong(*dl_, khoa);
      }
      docHet(*dl_);
    }
  }
  const DuLieu& d = *dl_;
  size_t i = timViTri(d, khoa);
  return i < d.muc.size() ? &d.muc[i].second : nullptr;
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
    dl_ = std::move(ban);
  }
  DuLieu& d = *dl_;
  size_t i = viTri(d, khoa);
  if (i == d.muc.size() || d.muc[i].first != khoa) {
    std::vector<uint32_t>().swap(d.bam);  // its indexes would move
    d.muc.insert(d.muc.begin() + static_cast<std::ptrdiff_t>(i), {khoa, TrangThaiPeer{}});
    d.dau.insert(d.dau.begin() + static_cast<std::ptrdiff_t>(i), dauKhoa(khoa));
  }
  return d.muc[i].second;
}
