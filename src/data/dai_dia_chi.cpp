#include "data/dai_dia_chi.h"

#include <algorithm>
#include <set>
#include <vector>

#include "data/kiem_tra_dia_chi.h"

namespace {

// A dotted-decimal IPv4 address as a number; false for anything else.
bool docIPv4(const std::string& s, uint32_t& ra) {
  if (!laIPv4(s)) return false;
  uint32_t so = 0, phan = 0;
  for (char c : s) {
    if (c == '.') {
      so = (so << 8) | phan;
      phan = 0;
    } else {
      phan = phan * 10 + static_cast<uint32_t>(c - '0');
    }
  }
  ra = (so << 8) | phan;
  return true;
}

std::string vietIPv4(uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
         std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
}

uint32_t batMask(int64_t mask) {
  return mask <= 0 ? 0 : static_cast<uint32_t>(0xFFFFFFFFull << (32 - mask));
}

constexpr const char* kHetDiaChi = "het dia chi VPN trong dai";

// The /24 range: prefix.2 .. prefix.254, compared as texts as they are stored.
KetQua<std::string> tiepTheoTrong24(const CauHinh& cfg) {
  std::vector<std::string> phan;
  size_t batDau = 0;
  for (size_t i = 0; i <= cfg.DiaChiMC.size(); ++i) {
    if (i == cfg.DiaChiMC.size() || cfg.DiaChiMC[i] == '.') {
      phan.push_back(cfg.DiaChiMC.substr(batDau, i - batDau));
      batDau = i + 1;
    }
  }
  if (phan.size() < 3) {
    return {"", Loi("dia chi may chu \"" + cfg.DiaChiMC + "\" khong du ba phan")};
  }
  std::string tienTo = phan[0] + "." + phan[1] + "." + phan[2];

  std::set<std::string> daDung = {cfg.DiaChiMC};
  for (const MayKhach& m : cfg.Peers) daDung.insert(m.DiaChiVPN);
  // A network narrower than a /24 holds only part of the range: an address
  // outside it would reach no client, and its broadcast address none either.
  const bool hep = cfg.MaskMang > 24;
  for (int may = 2; may <= 254; ++may) {
    std::string dc = tienTo + "." + std::to_string(may);
    if (hep && !trongMang(cfg.DiaChiMC, cfg.MaskMang, dc)) continue;
    if (daDung.count(dc) == 0) return {dc, Loi()};
  }
  return {"", Loi(kHetDiaChi)};
}

}  // namespace

KetQua<std::string> diaChiTiepTheo(const CauHinh& cfg) {
  uint32_t mc = 0;
  if (cfg.MaskMang >= 24 || cfg.MaskMang < kMaskRongNhat || !docIPv4(cfg.DiaChiMC, mc)) {
    return tiepTheoTrong24(cfg);
  }
  // Every taken address as a number, sorted: each candidate is then one
  // binary search, and the walk over the network one pass.
  std::vector<uint32_t> daDung;
  daDung.reserve(cfg.Peers.size() + 1);
  daDung.push_back(mc);
  for (const MayKhach& m : cfg.Peers) {
    uint32_t a;
    // A text that is no address cannot equal a candidate.
    if (docIPv4(m.DiaChiVPN, a)) daDung.push_back(a);
  }
  std::sort(daDung.begin(), daDung.end());
  auto laDaDung = [&](uint32_t a) { return std::binary_search(daDung.begin(), daDung.end(), a); };

  // First the /24 range, in its order.
  const uint32_t tienTo = mc & 0xFFFFFF00u;
  for (uint32_t may = 2; may <= 254; ++may) {
    if (!laDaDung(tienTo | may)) return {vietIPv4(tienTo | may), Loi()};
  }
  // Then the rest of the network, ascending. Each step passes a taken
  // address or a last byte of 0 or 255, so the walk is as long as the list.
  const uint32_t m = batMask(cfg.MaskMang);
  const uint64_t mang = mc & m;
  const uint64_t quangBa = mang | (~m & 0xFFFFFFFFu);
  auto it = daDung.begin();
  for (uint64_t a = mang + 1; a < quangBa; ++a) {
    uint32_t byteCuoi = a & 255;
    if (byteCuoi == 0 || byteCuoi == 255) continue;
    it = std::lower_bound(it, daDung.end(), static_cast<uint32_t>(a));
    if (it != daDung.end() && *it == a) continue;
    return {vietIPv4(static_cast<uint32_t>(a)), Loi()};
  }
  return {"", Loi(kHetDiaChi)};
}

bool trongMang(const std::string& diaChiMC, int64_t mask, const std::string& addr) {
  uint32_t mc, a;
  if (mask < 0 || mask > 32 || !docIPv4(diaChiMC, mc) || !docIPv4(addr, a)) return false;
  const uint32_t m = batMask(mask);
  if ((a & m) != (mc & m)) return false;
  if (mask >= 31) return true;
  const uint32_t phanMay = a & ~m;
  return phanMay != 0 && phanMay != ~m;
}

Loi kiemTraMaskMoi(const CauHinh& cfg, int64_t mask) {
  if (mask == cfg.MaskMang) return Loi();
  if (mask < kMaskRongNhat || mask > kMaskHepNhat) {
    return Loi("mask mang can tu " + std::to_string(kMaskRongNhat) + " den " +
               std::to_string(kMaskHepNhat));
  }
  for (const MayKhach& m : cfg.Peers) {
    if (!trongMang(cfg.DiaChiMC, mask, m.DiaChiVPN)) {
      return Loi("may khach " + m.Ten + " (" + m.DiaChiVPN + ") nam ngoai " + cfg.DiaChiMC + "/" +
                 std::to_string(mask));
    }
  }
  return Loi();
}
