#include "trang/loc_bang.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "data/bo_dau.h"
#include "data/danh_sach_chung.h"
#include "data/het_han.h"

namespace web {
namespace {

// The search's words, folded; a client matches when each is in its name,
// note or address.
std::vector<std::string> tuKhoa(const std::string& q) {
  std::vector<std::string> ra;
  std::istringstream in(boDau(q));
  for (std::string t; in >> t;) ra.push_back(t);
  return ra;
}

bool khop(std::string_view chu, const std::vector<std::string>& tu) {
  for (const std::string& t : tu) {
    if (chu.find(t) == std::string_view::npos) return false;
  }
  return true;
}

// A dotted IPv4 address as a number for the sort; anything else after every
// address.
uint64_t soDiaChi(const std::string& s) {
  uint64_t so = 0, phan = 0;
  int soPhan = 1;
  for (char c : s) {
    if (c == '.') {
      if (phan > 255) return UINT64_MAX;
      so = (so << 8) | phan;
      phan = 0;
      ++soPhan;
    } else if (c >= '0' && c <= '9' && phan <= 255) {
      phan = phan * 10 + static_cast<uint64_t>(c - '0');
    } else {
      return UINT64_MAX;
    }
  }
  if (soPhan != 4 || phan > 255) return UINT64_MAX;
  return (so << 8) | phan;
}

int64_t luuLuong(const MayDaChon& d) { return d.tt ? congLuuLuong(d.tt->Nhan, d.tt->Gui) : -1; }

void sapXep(std::vector<MayDaChon>& ds, CheDoXem::Sap sap) {
  // Stable: equal keys keep the name order.
  switch (sap) {
    case CheDoXem::Sap::Ten:
      break;
    case CheDoXem::Sap::DiaChi: {
      std::vector<std::pair<uint64_t, size_t>> khoa;
      khoa.reserve(ds.size());
      for (size_t i = 0; i < ds.size(); ++i) khoa.emplace_back(soDiaChi(ds[i].may->DiaChiVPN), i);
      std::stable_sort(khoa.begin(), khoa.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<MayDaChon> ra;
      ra.reserve(ds.size());
      for (const auto& k : khoa) ra.push_back(ds[k.second]);
      ds.swap(ra);
      break;
    }
    case CheDoXem::Sap::KetNoi:
      // Latest handshake first; never connected last.
      std::stable_sort(ds.begin(), ds.end(), [](const MayDaChon& a, const MayDaChon& b) {
        int64_t x = a.coBatTay ? a.tt->BatTay : 0, y = b.coBatTay ? b.tt->BatTay : 0;
        return x > y;
      });
      break;
    case CheDoXem::Sap::LuuLuong:
      std::stable_sort(ds.begin(), ds.end(), [](const MayDaChon& a, const MayDaChon& b) {
        return luuLuong(a) > luuLuong(b);
      });
      break;
  }
}

}  // namespace

// Now minus a handshake given in Unix seconds (> 0), in nanoseconds. A time
// too far ahead for 64 bits of nanoseconds saturates instead of wrapping.
int64_t khoangCachTu(int64_t batTayGiay, int64_t bayGioNano) {
  if (batTayGiay > std::numeric_limits<int64_t>::max() / kGiay) {
    return std::numeric_limits<int64_t>::min();
  }
  return bayGioNano - batTayGiay * kGiay;
}

// a + b for counters that are never negative, held at the largest value.
int64_t congLuuLuong(int64_t a, int64_t b) {
  if (b <= 0) return a;
  return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max() : a + b;
}

namespace {

// chu(i): the search text of ds[i], asked only when there is a search;
// timTT(i): the status of ds[i].
template <class DS, class F, class G>
LuaChonBang chonMayVoi(const DS& ds, const std::vector<std::string>& tu, const F& chu,
                       const G& timTT, int64_t bayGio, const CheDoXem& v) {
  LuaChonBang ra;
  // Room for every client at once: the pages of a large array that a narrow
  // search leaves unused are never touched.
  ra.may.reserve(ds.size());
  for (size_t i = 0; i < ds.size(); ++i) {
    const MayKhach& m = ds[i];
    if (!tu.empty() && !khop(chu(i), tu)) continue;
    MayDaChon d;
    d.may = &m;
    d.tt = timTT(i);
    if (d.tt != nullptr) {
      if (d.tt->BatTay > 0) {
        d.coBatTay = true;
        d.khoangCach = khoangCachTu(d.tt->BatTay, bayGio);
        d.online = d.khoangCach < kTrucTuyen;
      }
    }
    const bool hetHan = daHetHan(m, bayGio);
    d.hetHanKhoa = !m.Bat && hetHan;
    bool chon = true;
    switch (v.loc) {
      case CheDoXem::Loc::TatCa:
        break;
      case CheDoXem::Loc::TrucTuyen:
        chon = m.Bat && d.online;
        break;
      case CheDoXem::Loc::DaKhoa:
        chon = !m.Bat;
        break;
      case CheDoXem::Loc::HetHan:
        chon = hetHan;
        break;
    }
    if (!chon) continue;
    if (m.Bat && d.online) ++ra.soTrucTuyen;
    if (!m.Bat) ++ra.soKhoa;
    if (d.tt) {
      ra.tongNhan = congLuuLuong(ra.tongNhan, d.tt->Nhan);
      ra.tongGui = congLuuLuong(ra.tongGui, d.tt->Gui);
    }
    ra.may.push_back(d);
  }
  sapXep(ra.may, v.sap);
  return ra;
}

}  // namespace

LuaChonBang chonMay(const std::vector<MayKhach>& ds, const TrangThaiWG& tt, int64_t bayGio,
                    const CheDoXem& v) {
  const std::vector<std::string> tu = tuKhoa(v.q);
  if (tu.empty()) tt.peers.seTim(ds.size());
  return chonMayVoi(
      ds, tu, [&](size_t i) { return chuTimKiem(ds[i]); },
      [&](size_t i) { return tt.peers.tim(ds[i].KhoaCong); }, bayGio, v);
}

LuaChonBang chonMay(const DanhSachChung& ds, const TrangThaiWG& tt, int64_t bayGio,
                    const CheDoXem& v) {
  const std::vector<std::string> tu = tuKhoa(v.q);
  // Without a search every client is looked up: along the record's array,
  // whose order the dump's lines follow too, rather than by name, which at
  // ten thousand clients costs a wait for memory at every step.
  std::vector<const TrangThaiPeer*> theoMang;
  if (tu.empty()) {
    tt.peers.seTim(ds.size());
    theoMang.resize(ds.size());
    for (size_t j = 0; j < ds.size(); ++j) theoMang[j] = tt.peers.tim(ds.mang()[j].KhoaCong);
  }
  return chonMayVoi(
      ds, tu, [&](size_t i) { return ds.chuTimKiemCua(i); },
      [&](size_t i) {
        return theoMang.empty() ? tt.peers.tim(ds[i].KhoaCong) : theoMang[ds.viTriMang(i)];
      },
      bayGio, v);
}

TrangBang chiaTrang(int64_t n, int64_t trang) {
  TrangBang t;
  t.soTrang = n == 0 ? 1 : (n + kSoDongMoiTrang - 1) / kSoDongMoiTrang;
  t.trang = std::min(std::max<int64_t>(trang, 1), t.soTrang);
  t.dau = (t.trang - 1) * kSoDongMoiTrang;
  t.cuoi = std::min(n, t.dau + kSoDongMoiTrang);
  return t;
}

}  // namespace web
