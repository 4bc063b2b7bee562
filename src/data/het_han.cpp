#include "data/het_han.h"

#include <algorithm>
#include <cstdio>

#include "data/may_khach.h"
#include "data/van_ban.h"
#include "platform/clock.h"

namespace {
constexpr int64_t kGiay = 1000000000;
}

bool daQua(const ThoiDiem& t, int64_t bayGioNano) {
  // Compared as seconds, then the fraction: nanoseconds of year 9999 do not
  // fit 64 bits.
  int64_t giay = bayGioNano / kGiay;
  int64_t nano = bayGioNano % kGiay;
  if (nano < 0) {
    giay -= 1;
    nano += kGiay;
  }
  int64_t hh = t.unixGiay();
  return hh < giay || (hh == giay && t.nano <= nano);
}

bool daHetHan(const MayKhach& m, int64_t bayGioNano) {
  return m.HetHan && daQua(*m.HetHan, bayGioNano);
}

KetQua<std::vector<MayKhach>> tatMayHetHan(SoDangKy& so, int64_t bayGioNano) {
  // Looked for first without a copy: the sweep runs every few seconds, and a
  // change copies the whole registry.
  auto canTat = [&](const MayKhach& m) { return m.Bat && daHetHan(m, bayGioNano); };
  const bool coMay = so.doc([&](const CauHinh& cfg) {
    return std::any_of(cfg.Peers.begin(), cfg.Peers.end(), canTat);
  });
  if (!coMay) return {{}, Loi()};
  std::vector<MayKhach> ra;
  Loi loi = so.thayDoi([&](CauHinh& cfg) {
    for (MayKhach& m : cfg.Peers) {
      if (!canTat(m)) continue;
      m.Bat = false;
      ra.push_back(m);
    }
    // Nothing to lock: nothing to save.
    return ra.empty() ? Loi("khong co may het han") : Loi();
  });
  if (ra.empty()) return {{}, Loi()};
  if (loi) return {{}, loi};
  return {ra, Loi()};
}

KetQua<MayKhach> datHetHan(SoDangKy& so, const std::string& id,
                           const std::optional<ThoiDiem>& hetHan) {
  MayKhach ra;
  Loi loi = suaMotMayKhach(so, id, [&](MayKhach& m) {
    m.HetHan = hetHan;
    ra = m;
    return Loi();
  });
  if (loi) return {{}, loi};
  return {ra, Loi()};
}

LechMuiGio lechMuiGioMay(platform::MoiTruong& mt) {
  return [&mt](const ThoiDiem& diaPhuong) {
    platform::GioDiaPhuong g;
    g.nam = diaPhuong.nam, g.thang = diaPhuong.thang, g.ngay = diaPhuong.ngay;
    g.gio = diaPhuong.gio, g.phut = diaPhuong.phut, g.giay = diaPhuong.giay;
    return mt.lechGiayTai(g);
  };
}

namespace {

// True when s starts with a year of more than four digits past 9999, as a
// date input sends one ("10000-01-01T00:00", "+10000-...").
bool namQuaGioiHan(const std::string& s) {
  size_t i = !s.empty() && s[0] == '+' ? 1 : 0;
  while (i < s.size() && s[i] == '0') ++i;
  size_t dau = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i - dau > 4 && i < s.size() && s[i] == '-';
}

}  // namespace

KetQua<std::optional<ThoiDiem>> docNgayHetHan(const std::string& giaTri,
                                              const LechMuiGio& lechTai) {
  std::string s = catKhoangTrang(giaTri);
  if (s.empty()) return {std::nullopt, Loi()};
  if (namQuaGioiHan(s)) return {std::nullopt, Loi("ngay het han phai truoc nam 10000")};
  if (s.size() > 10 && s[10] == ' ') s[10] = 'T';
  if (s.size() == 10) s += "T00:00";
  if (s.size() == 16) s += ":00";
  bool coLech =
      s.size() > 19 && (s.back() == 'Z' || s.find_first_of("+-", 19) != std::string::npos);
  KetQua<ThoiDiem> t = ThoiDiem::docRfc3339(coLech ? s : s + "Z");
  // The text itself is not repeated: it may hold anything.
  if (t.loi) return {std::nullopt, Loi("ngay het han khong dung dang nam-thang-ngay gio:phut")};
  if (!coLech) t.giaTri.lechGiay = lechTai(t.giaTri);
  return {t.giaTri, Loi()};
}

namespace {

// Minutes in the given layout, then ":ss" only when the seconds are not zero.
std::string ngayGio(const char* dang, int a, int b, int c, const ThoiDiem& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, dang, a, b, c, t.gio, t.phut);
  std::string s = buf;
  if (t.giay != 0) {
    std::snprintf(buf, sizeof buf, ":%02d", t.giay);
    s += buf;
  }
  return s;
}

}  // namespace

std::string hienThiNgay(const ThoiDiem& t) {
  return ngayGio("%02d/%02d/%04d %02d:%02d", t.ngay, t.thang, t.nam, t);
}

std::string giaTriONgay(const ThoiDiem& t) {
  return ngayGio("%04d-%02d-%02dT%02d:%02d", t.nam, t.thang, t.ngay, t);
}
