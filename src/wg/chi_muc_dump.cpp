#include "wg/chi_muc_dump.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "data/van_ban.h"
#include "wg/dong_dump.h"

namespace {

constexpr uint64_t kNhanBam = 0x9E3779B97F4A7C15ull;

// A line that the index does not keep (no peer, or a key's earlier peer).
constexpr uint32_t kBo = std::numeric_limits<uint32_t>::max();

// Every byte of a key, eight at a time: keys are the same 44 bytes of
// base64 but for a few, and the general-purpose hash of the standard library
// cost more than the rest of a lookup.
uint64_t bamKhoa(std::string_view khoa) {
  uint64_t h = khoa.size() * kNhanBam;
  size_t i = 0;
  for (; i + 8 <= khoa.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, khoa.data() + i, 8);
    h = (h ^ w) * kNhanBam;
    h ^= h >> 32;
  }
  uint64_t w = 0;
  if (i < khoa.size()) std::memcpy(&w, khoa.data() + i, khoa.size() - i);
  h = (h ^ w) * kNhanBam;
  return h ^ (h >> 29);
}

}  // namespace

ChiMucDump::ChiMucDump(std::string dump) {
  const std::string_view van = catKhoangTrangXem(dump);
  const size_t dauVan = static_cast<size_t>(van.data() - dump.data());
  const size_t sauGiaoDien = van.find('\n');
  if (sauGiaoDien == std::string_view::npos) return;
  if (dump.size() > std::numeric_limits<uint32_t>::max() / 4) return;
  van_ = std::move(dump);
  const char* p = van_.data() + dauVan + sauGiaoDien + 1;
  const char* het = van_.data() + dauVan + van.size();
  while (p < het) {
    const char* cuoi = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(het - p)));
    if (cuoi == nullptr) cuoi = het;
    const std::string_view dong(p, static_cast<size_t>(cuoi - p));
    dong_.push_back({static_cast<uint32_t>(p - van_.data()), static_cast<uint32_t>(dong.size())});
    dauDong_.push_back(dauDong(dong));
    p = cuoi + 1;
  }
}

std::string_view ChiMucDump::dong(uint32_t i) const {
  return std::string_view(van_).substr(dong_[i].batDau, dong_[i].dai);
}

// A key's first slot: from the whole key, since a dump may hold thousands of
// keys that share their first eight bytes, which would then share one slot
// and make building the index take the square of their number.
size_t ChiMucDump::oDau(std::string_view khoa) const {
  return static_cast<size_t>((bamKhoa(khoa) * kNhanBam) >> dichBam_);
}

bool ChiMucDump::docMot(std::string_view khoa, TrangThaiPeer& ra) const {
  const uint64_t so = dauKhoa(khoa);
  std::string_view k;
  for (size_t i = dong_.size(); i-- > 0;) {
    if (dauDong_[i] != so) continue;
    const std::string_view d = dong(static_cast<uint32_t>(i));
    // The key first: lines that share its first eight bytes are not read.
    if (khoaDong(d) == khoa && docDongPeer(d, k, ra)) return true;
  }
  return false;
}

// A key's later peer line takes its slot over. Each line read becomes its
// key alone, so that neither the lookups nor thuGonVan look for its end again.
void ChiMucDump::lapChiMuc() {
  const size_t n = dong_.size();
  int bit = 1;
  while ((size_t{1} << bit) < 2 * n) ++bit;
  dichBam_ = 64 - bit;
  bam_.assign(size_t{1} << bit, 0);
  peer_.resize(n);
  const size_t mat = bam_.size() - 1;
  size_t can = 0;  // the kept keys' and endpoints' bytes
  std::string_view khoa;
  for (uint32_t i = 0; i < n; ++i) {
    if (!docDongPeer(dong(i), khoa, peer_[i])) {
      dong_[i].batDau = kBo;
      continue;
    }
    dong_[i].dai = static_cast<uint32_t>(khoa.size());
    can += khoa.size() + peer_[i].DiemCuoi.size();
    size_t o = oDau(khoa);
    for (; bam_[o] != 0; o = (o + 1) & mat) {
      const uint32_t j = bam_[o] - 1;
      if (dauDong_[j] == dauDong_[i] && dong(j) == khoa) {
        can -= dong_[j].dai + peer_[j].DiemCuoi.size();
        dong_[j].batDau = kBo;
        peer_[j] = TrangThaiPeer{};  // never handed out: nothing pointed at it
        break;
      }
    }
    bam_[o] = i + 1;
  }
  thuGonVan(can);
}

// Of each line the index keeps only its key and its endpoint: they move into
// a text of their own (can bytes), each endpoint right after its key, and the
// dump's text goes (more than half of it at ten thousand peers).
void ChiMucDump::thuGonVan(size_t can) {
  std::string moi;
  moi.reserve(can);
  for (uint32_t i = 0; i < dong_.size(); ++i) {
    if (dong_[i].batDau == kBo) {
      dong_[i] = {0, 0};
      continue;
    }
    const std::string_view khoa = dong(i);
    const uint32_t batDau = static_cast<uint32_t>(moi.size());
    moi.append(khoa);
    moi.append(peer_[i].DiemCuoi);
    dong_[i] = {batDau, static_cast<uint32_t>(khoa.size())};
  }
  van_ = std::move(moi);
  // After the move: a short text's bytes move with it.
  for (uint32_t i = 0; i < dong_.size(); ++i) {
    TrangThaiPeer& p = peer_[i];
    p.DiemCuoi = std::string_view(van_).substr(dong_[i].batDau + dong_[i].dai, p.DiemCuoi.size());
  }
}

const TrangThaiPeer* ChiMucDump::tim(std::string_view khoa) const {
  const uint64_t so = dauKhoa(khoa);
  const size_t mat = bam_.size() - 1;
  for (size_t o = oDau(khoa); bam_[o] != 0; o = (o + 1) & mat) {
    const uint32_t j = bam_[o] - 1;
    if (dauDong_[j] == so && dong(j) == khoa) return &peer_[j];
  }
  return nullptr;
}

std::vector<std::pair<std::string_view, const TrangThaiPeer*>> ChiMucDump::theoThuTu() const {
  std::vector<uint32_t> thang;
  thang.reserve(dong_.size());
  for (uint32_t o : bam_) {
    if (o != 0) thang.push_back(o - 1);
  }
  std::sort(thang.begin(), thang.end(), [this](uint32_t a, uint32_t b) {
    return dauDong_[a] != dauDong_[b] ? dauDong_[a] < dauDong_[b] : dong(a) < dong(b);
  });
  std::vector<std::pair<std::string_view, const TrangThaiPeer*>> ra;
  ra.reserve(thang.size());
  for (uint32_t j : thang) ra.emplace_back(dong(j), &peer_[j]);
  return ra;
}
