#include "wg/bang_trang_thai.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "data/van_ban.h"
#include "wg/dong_dump.h"

namespace {

using Muc = BangTrangThai::value_type;

// A peer line of the kept text: where it starts and its length.
struct DongTho {
  uint32_t batDau;
  uint32_t dai;
};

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

  // A dump's text, its peer lines in the text's order and each line's key
  // number, set when the table is made. Once the index is built, the text
  // holds only the keys and endpoints of the lines the index holds, and
  // each of those lines is its key alone (thuGonVan).
  std::string van;
  std::vector<DongTho> dong;
  std::vector<uint64_t> dauDong;

  // Under mu while cach is kTungDong: the peers read one by one. They
  // outlive the reading, since callers hold pointers into them.
  std::mutex mu;
  std::deque<Muc> le;
  int lanTim = 0;

  // Set once, under mu, before cach becomes kChiMuc; read without a lock
  // afterwards. A hash over the keys, each slot 0 or one more than
  // the index of the line holding its key's peer (the last line of the key
  // that is a peer), and each line's peer, read for the lines it holds.
  std::vector<uint32_t> bam;
  int dichBam = 0;
  std::vector<TrangThaiPeer> peerDong;
};

namespace {

using DuLieu = BangTrangThai::DuLieu;

constexpr uint64_t kNhanBam = 0x9E3779B97F4A7C15ull;

std::string_view dongCua(const DuLieu& d, uint32_t i) {
  return std::string_view(d.van).substr(d.dong[i].batDau, d.dong[i].dai);
}

// A key's first slot: from the whole key, since a dump may hold thousands of
// keys that share their first eight bytes, which would then share one slot
// and make building the index take the square of their number.
size_t oKhoa(const DuLieu& d, std::string_view khoa) {
  const uint64_t bam = std::hash<std::string_view>{}(khoa);
  return static_cast<size_t>((bam * kNhanBam) >> d.dichBam);
}

// p's endpoint, copied into the table's own texts.
void giuDiemCuoi(DuLieu& d, TrangThaiPeer& p) {
  if (p.DiemCuoi.empty()) return;
  d.kho.emplace_back(p.DiemCuoi);
  p.DiemCuoi = d.kho.back();
}

// Of each line the index keeps only its key and its endpoint: they move into
// a text of their own, each endpoint right after its key, and the dump's text
// goes (more than half of it at ten thousand peers). Nothing else points
// into the dump's text by then: the peers read one by one own theirs.
void thuGonVan(DuLieu& d) {
  // In the lines' order, not the hash's: one pass along the text.
  std::vector<bool> giu(d.dong.size(), false);
  size_t can = 0;
  for (uint32_t o : d.bam) {
    if (o != 0) giu[o - 1] = true;
  }
  for (uint32_t i = 0; i < d.dong.size(); ++i) {
    if (giu[i]) can += khoaDong(dongCua(d, i)).size() + d.peerDong[i].DiemCuoi.size();
  }
  std::string moi;
  moi.reserve(can);
  for (uint32_t i = 0; i < d.dong.size(); ++i) {
    if (!giu[i]) {
      d.dong[i] = {0, 0};
      continue;
    }
    const std::string_view khoa = khoaDong(dongCua(d, i));
    const uint32_t batDau = static_cast<uint32_t>(moi.size());
    moi.append(khoa);
    moi.append(d.peerDong[i].DiemCuoi);
    d.dong[i] = {batDau, static_cast<uint32_t>(khoa.size())};
  }
  d.van = std::move(moi);
  for (uint32_t i = 0; i < d.dong.size(); ++i) {
    if (!giu[i]) continue;
    TrangThaiPeer& p = d.peerDong[i];
    p.DiemCuoi =
        std::string_view(d.van).substr(d.dong[i].batDau + d.dong[i].dai, p.DiemCuoi.size());
  }
}

// The index over every line. A key's later peer line takes its slot over.
void lapChiMuc(DuLieu& d) {
  const size_t n = d.dong.size();
  int bit = 1;
  while ((size_t{1} << bit) < 2 * n) ++bit;
  d.dichBam = 64 - bit;
  d.bam.assign(size_t{1} << bit, 0);
  d.peerDong.resize(n);
  const size_t mat = d.bam.size() - 1;
  std::string_view khoa;
  for (uint32_t i = 0; i < n; ++i) {
    if (!docDongPeer(dongCua(d, i), khoa, d.peerDong[i])) continue;
    size_t o = oKhoa(d, khoa);
    for (; d.bam[o] != 0; o = (o + 1) & mat) {
      const uint32_t j = d.bam[o] - 1;
      if (d.dauDong[j] == d.dauDong[i] && khoaDong(dongCua(d, j)) == khoa) {
        d.peerDong[j] = TrangThaiPeer{};  // never handed out: nothing pointed at it
        break;
      }
    }
    d.bam[o] = i + 1;
  }
  thuGonVan(d);
}

const TrangThaiPeer* timChiMuc(const DuLieu& d, std::string_view khoa) {
  const uint64_t so = dauKhoa(khoa);
  const size_t mat = d.bam.size() - 1;
  for (size_t o = oKhoa(d, khoa); d.bam[o] != 0; o = (o + 1) & mat) {
    const uint32_t j = d.bam[o] - 1;
    if (d.dauDong[j] == so && khoaDong(dongCua(d, j)) == khoa) return &d.peerDong[j];
  }
  return nullptr;
}

// The sorted entries, from the index's lines.
void docHet(DuLieu& d) {
  std::vector<uint32_t> thang;
  thang.reserve(d.dong.size());
  for (uint32_t o : d.bam) {
    if (o != 0) thang.push_back(o - 1);
  }
  std::sort(thang.begin(), thang.end(), [&d](uint32_t a, uint32_t b) {
    if (d.dauDong[a] != d.dauDong[b]) return d.dauDong[a] < d.dauDong[b];
    return khoaDong(dongCua(d, a)) < khoaDong(dongCua(d, b));
  });
  d.muc.reserve(thang.size());
  d.dau.reserve(thang.size());
  for (uint32_t j : thang) {
    d.muc.emplace_back(std::string(khoaDong(dongCua(d, j))), d.peerDong[j]);
    d.dau.push_back(d.dauDong[j]);
  }
}

// khoa's line, read alone: of a repeated key the last line that is a peer.
const TrangThaiPeer* timDong(DuLieu& d, std::string_view khoa) {
  for (const Muc& m : d.le) {
    if (m.first == khoa) return &m.second;
  }
  const uint64_t so = dauKhoa(khoa);
  std::string_view k;
  TrangThaiPeer p;
  for (size_t i = d.dong.size(); i-- > 0;) {
    if (d.dauDong[i] != so) continue;
    const std::string_view dong = dongCua(d, static_cast<uint32_t>(i));
    // The key first: lines that share its first eight bytes are not read.
    if (khoaDong(dong) != khoa || !docDongPeer(dong, k, p)) continue;
    giuDiemCuoi(d, p);  // the dump's text goes once the index is built
    d.le.emplace_back(std::string(k), std::move(p));
    return &d.le.back().second;
  }
  return nullptr;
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

// The lines from p to het, the last one unended too. memchr, not a loop over
// the bytes: it takes a megabyte and a half of dump in a fraction of the time.
size_t demDong(const char* p, const char* het) {
  size_t n = 1;
  while (const void* cuoi = std::memchr(p, '\n', static_cast<size_t>(het - p))) {
    ++n;
    p = static_cast<const char*>(cuoi) + 1;
  }
  return n;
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
  for (Muc& m : dl_->muc) giuDiemCuoi(*dl_, m.second);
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
  // Far beyond any dump, and beyond the index's numbers: read as empty.
  if (dump.size() > std::numeric_limits<uint32_t>::max() / 4) return b;
  d.van = std::move(dump);
  const char* p = d.van.data() + dauVan + sauGiaoDien + 1;
  const char* het = d.van.data() + dauVan + van.size();
  const size_t soDong = demDong(p, het);
  d.dong.reserve(soDong);
  d.dauDong.reserve(soDong);
  while (p < het) {
    const char* cuoi = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(het - p)));
    if (cuoi == nullptr) cuoi = het;
    d.dong.push_back({static_cast<uint32_t>(p - d.van.data()), static_cast<uint32_t>(cuoi - p)});
    d.dauDong.push_back(dauDong(std::string_view(p, static_cast<size_t>(cuoi - p))));
    p = cuoi + 1;
  }
  if (!d.dong.empty()) {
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
      if (d.cach.load(std::memory_order_relaxed) == kTungDong) {
        lapChiMuc(d);
        d.cach.store(kChiMuc, std::memory_order_release);
      }
      docHet(d);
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
      lapChiMuc(d);
      d.cach.store(kChiMuc, std::memory_order_release);
      cach = kChiMuc;
    }
  }
  if (cach == kChiMuc) return timChiMuc(d, khoa);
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
