#include "data/han_muc.h"

#include <cmath>
#include <cstdio>

#include "data/het_han.h"
#include "data/may_khach.h"
#include "data/van_ban.h"

namespace {

constexpr double kByteMoiGiB = 1073741824.0;
// Digits read on each side of the decimal sign: more than the largest quota
// and a byte's share of a GiB need.
constexpr size_t kSoChuSoToiDa = 9;

Loi loiHanMuc() { return Loi("han muc thang (GiB) phai la mot so duong, vi du 50 hoac 0.5"); }

// Locked by its quota in an earlier month: unlocked at this one.
bool coDauThangTruoc(const MayKhach& m, const std::string& thangNay) {
  return !m.KhoaHanMuc.empty() && m.KhoaHanMuc != thangNay;
}

}  // namespace

Loi kiemTraHanMucGb(double gb) {
  if (!std::isfinite(gb) || gb <= 0) return loiHanMuc();
  if (gb > kHanMucGbToiDa) {
    return Loi("han muc thang (GiB) toi da " +
               std::to_string(static_cast<int64_t>(kHanMucGbToiDa)));
  }
  return Loi();
}

KetQua<std::optional<double>> docHanMucGb(const std::string& giaTri) {
  std::string s = catKhoangTrang(giaTri);
  if (s.empty()) return {std::nullopt, Loi()};
  // Whole and fraction as integers, then one division: the nearest double,
  // as a decimal reader would give, without the locale's say.
  int64_t so = 0, mau = 1;
  size_t truoc = 0, sau = 0;
  bool coDau = false;
  for (char c : s) {
    if (c == '.' || c == ',') {
      if (coDau) return {std::nullopt, loiHanMuc()};
      coDau = true;
      continue;
    }
    if (c < '0' || c > '9') return {std::nullopt, loiHanMuc()};
    size_t& dem = coDau ? sau : truoc;
    if (++dem > kSoChuSoToiDa) {
      // A huge whole part is over the bound; digits past the ninth decimal
      // no longer count.
      if (!coDau) return {std::nullopt, kiemTraHanMucGb(1e300)};
      continue;
    }
    so = so * 10 + (c - '0');
    if (coDau) mau *= 10;
  }
  if (truoc == 0 && sau == 0) return {std::nullopt, loiHanMuc()};
  double gb = static_cast<double>(so) / static_cast<double>(mau);
  if (Loi loi = kiemTraHanMucGb(gb)) return {std::nullopt, loi};
  return {gb, Loi()};
}

int64_t byteHanMuc(double gb) { return std::llround(gb * kByteMoiGiB); }

std::string hienThiHanMuc(double gb) {
  // Nine decimals, as many as the form reads, without trailing zeros: never
  // an exponent, so the shown figure can be sent back as it is.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9f", gb);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

bool daVuotHanMuc(const MayKhach& m, int64_t dungThang) {
  return m.HanMucGb && dungThang >= byteHanMuc(*m.HanMucGb);
}

KetQua<MayKhach> datHanMuc(SoDangKy& so, const std::string& id, const std::optional<double>& gb) {
  if (gb) {
    if (Loi loi = kiemTraHanMucGb(*gb)) return {{}, loi};
  }
  MayKhach ra;
  Loi loi = suaMotMayKhach(so, id, [&](MayKhach& m) {
    m.HanMucGb = gb;
    ra = m;
    return Loi();
  });
  if (loi) return {{}, loi};
  return {ra, Loi()};
}

bool coViecHanMuc(const SoDangKy& so, const std::string& thangNay) {
  return so.doc([&](const CauHinh& cfg) {
    for (const MayKhach& m : cfg.Peers) {
      if (coDauThangTruoc(m, thangNay) || (m.Bat && m.HanMucGb)) return true;
    }
    return false;
  });
}

KetQua<DoiHanMuc> apHanMuc(SoDangKy& so, const std::map<std::string, int64_t>& dungThang,
                           const std::string& thangNay, int64_t bayGioNano) {
  auto vuot = [&](const MayKhach& m) {
    auto it = dungThang.find(m.Id);
    return it != dungThang.end() && daVuotHanMuc(m, it->second);
  };
  // Looked for first without a copy: the sweep runs every few seconds, and a
  // change copies the whole registry.
  const bool coDoi = so.doc([&](const CauHinh& cfg) {
    for (const MayKhach& m : cfg.Peers) {
      if (coDauThangTruoc(m, thangNay) || (m.Bat && vuot(m))) return true;
    }
    return false;
  });
  if (!coDoi) return {{}, Loi()};
  DoiHanMuc ra;
  bool doi = false;
  Loi loi = so.thayDoi([&](CauHinh& cfg) {
    for (MayKhach& m : cfg.Peers) {
      if (coDauThangTruoc(m, thangNay)) {
        m.KhoaHanMuc.clear();
        doi = true;
        // Expired meanwhile: it stays locked, now by its date.
        if (!m.Bat && !daHetHan(m, bayGioNano)) {
          m.Bat = true;
          ra.daMo.push_back(m);
        }
      }
      if (!m.Bat || !vuot(m)) continue;
      m.Bat = false;
      m.KhoaHanMuc = thangNay;
      doi = true;
      ra.daKhoa.push_back(m);
    }
    return doi ? Loi() : Loi("khong co gi doi");
  });
  if (!doi) return {{}, Loi()};
  if (loi) return {{}, loi};
  return {ra, Loi()};
}
