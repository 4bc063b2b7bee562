// The write side of the history: one sample of the status, and the dropping
// of rows past their keeping time.
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "lich_su/kho_lich_su.h"
#include "lich_su/ngay_dia_phuong.h"

namespace lich_su {

namespace {

// The statements of one sample, prepared once per transaction.
struct CauLenhMau {
  CauLenh themMay, suaMay, congGio, congNgay, themPhien, suaPhien;
};

Loi chuanBiMau(KetNoi& kn, CauLenhMau& c) {
  struct {
    CauLenh* cl;
    const char* sql;
  } ds[] = {
      {&c.themMay, "INSERT INTO may(id, ten) VALUES(?, ?) RETURNING so"},
      {&c.suaMay,
       "UPDATE may SET ten = ?, da_xoa = ?, nhan_cuoi = ?, gui_cuoi = ?, thay_cuoi = ? "
       "WHERE so = ?"},
      {&c.congGio,
       "INSERT INTO gio(may, gio, nhan, gui) VALUES(?, ?, ?, ?) ON CONFLICT(may, gio) "
       "DO UPDATE SET nhan = nhan + excluded.nhan, gui = gui + excluded.gui"},
      {&c.congNgay,
       "INSERT INTO ngay(may, ngay, nhan, gui) VALUES(?, ?, ?, ?) ON CONFLICT(may, ngay) "
       "DO UPDATE SET nhan = nhan + excluded.nhan, gui = gui + excluded.gui"},
      {&c.themPhien,
       "INSERT INTO phien(may, bat_dau, ket_thuc, dang_mo, diem_cuoi, nhan, gui) "
       "VALUES(?, ?, ?, ?, ?, ?, ?) RETURNING so"},
      {&c.suaPhien,
       "UPDATE phien SET ket_thuc = ?, dang_mo = ?, diem_cuoi = ?, nhan = ?, gui = ? "
       "WHERE so = ?"},
  };
  for (auto& d : ds) {
    KetQua<CauLenh> kq = kn.chuanBi(d.sql);
    if (kq.loi) return kq.loi;
    *d.cl = std::move(kq.giaTri);
  }
  return {};
}

}  // namespace

// Most clients of a large registry, most of the time: they cost a sample no
// copy and no statement.
bool KhoLichSu::khongDoi(const MayGhi& m, const MayKhach& mk, const TrangThaiPeer* p,
                         int64_t bayGio) {
  if (m.daXoa || m.ten != mk.Ten) return false;
  if (m.phien && bayGio - m.phien->batTayCuoi > kGiayHetPhien) return false;
  if (p == nullptr) return true;
  if (!m.coBoDem || p->Nhan != m.nhanCuoi || p->Gui != m.guiCuoi || p->BatTay > m.thayCuoi) {
    return false;
  }
  if (!m.phien || p->DiemCuoi.empty() || m.phien->diemCuoi.size() >= kDiemCuoiToiDa) return true;
  const auto& ds = m.phien->diemCuoi;
  return std::find(ds.begin(), ds.end(), p->DiemCuoi) != ds.end();
}

Loi KhoLichSu::ghiMau(int64_t bayGio, const std::vector<MayKhach>& dsMay, const TrangThaiWG& tt) {
  std::vector<const MayKhach*> ds;
  ds.reserve(dsMay.size());
  for (const MayKhach& m : dsMay) ds.push_back(&m);
  return ghiMauCua(bayGio, ds, tt);
}

Loi KhoLichSu::ghiMau(int64_t bayGio, const DanhSachChung& dsMay, const TrangThaiWG& tt) {
  std::vector<const MayKhach*> ds;
  ds.reserve(dsMay.size());
  for (const MayKhach& m : dsMay) ds.push_back(&m);
  return ghiMauCua(bayGio, ds, tt);
}

Loi KhoLichSu::ghiMauCua(int64_t bayGio, const std::vector<const MayKhach*>& dsMay,
                         const TrangThaiWG& tt) {
  if (!tt.dangChay) return {};
  std::lock_guard<std::mutex> g(muGhi_);
  if (!ghi_) return Loi("lich su dang tat");
  size_t soDoi = 0;
  if (Loi loi = ghiVaNhoKhongKhoa(bayGio, dsMay, tt, soDoi)) return loi;
  // The new views of the clients a sample changed lie between the blocks the
  // sample used and freed meanwhile (its statements, its own lists), and
  // keep those pages held: megabytes at ten thousand clients. Copied again
  // once those are gone, they lie side by side and the pages go back.
  if (soDoi >= kDoiDeGon) {
    cacMay_ = std::map<std::string, MayGhi>(cacMay_);
    std::lock_guard<std::mutex> n(muNho_);
    nho_.gon();
  }
  return {};
}

Loi KhoLichSu::ghiVaNhoKhongKhoa(int64_t bayGio, const std::vector<const MayKhach*>& dsMay,
                                 const TrangThaiWG& tt, size_t& soDoi) {
  std::map<std::string, MayGhi> moi;
  SoLieuNho::BangThang tang;  // the traffic the sample adds, per id
  std::vector<std::string> boDi;
  Loi loi;
  {
    GiaoDich gd(*ghi_);
    loi = gd.batDau();
    if (!loi) loi = ghiMauKhongKhoa(bayGio, dsMay, tt, moi, tang, boDi);
    if (!loi && bayGio - laoHoaCuoi_ >= kChuKyLaoHoa) loi = laoHoaKhongKhoa(bayGio, boDi);
    if (!loi) loi = gd.xong();
  }
  if (loi) {
    mt_.ghiNhatKy({"Lich su: khong ghi duoc mau:", loi.text()});
    if (laFileHong(loi)) {
      std::lock_guard<std::mutex> d(muDoc_);
      dongKhongKhoa();
      xuLyLoiMoKhongKhoa(loi);
    }
    return loi;
  }
  // Committed: the memory follows the file. A sample's traffic all falls on
  // the local day of bayGio.
  if (bayGio - laoHoaCuoi_ >= kChuKyLaoHoa) laoHoaCuoi_ = bayGio;
  soDoi = moi.size();
  SoLieuNho::BangThay thayMoi;
  for (auto& [id, m] : moi) {
    if (m.thayCuoi > 0) thayMoi[id] = m.thayCuoi;
    cacMay_[id] = std::move(m);
  }
  for (const std::string& id : boDi) cacMay_.erase(id);
  const int64_t dauThang = tang.empty() ? 0 : dauThangCua(bayGio);
  std::lock_guard<std::mutex> n(muNho_);
  nho_.capNhat(thayMoi, dauThang, tang, boDi);
  return {};
}

Loi KhoLichSu::ghiMauKhongKhoa(int64_t bayGio, const std::vector<const MayKhach*>& dsMay,
                               const TrangThaiWG& tt, std::map<std::string, MayGhi>& moi,
                               SoLieuNho::BangThang& tangTheoMay, std::vector<std::string>&) {
  CauLenhMau c;
  if (Loi loi = chuanBiMau(*ghi_, c)) return loi;
  const int64_t gio = bayGio / 3600;
  const int64_t ngay = dauNgay(mt_, bayGio);

  // Writes a session: a new one is added (also one that ends in the sample
  // that saw it begin), a known one updated. While open its end is its last
  // handshake so far.
  auto ghiPhien = [&](int64_t soMay, PhienMo& p, bool dangMo) -> Loi {
    const int64_t ketThuc = dangMo ? p.batTayCuoi : p.batTayCuoi + kGiayHetPhien;
    if (p.so == 0) {
      c.themPhien.gan(1, soMay)
          .gan(2, p.batDau)
          .gan(3, ketThuc)
          .gan(4, int64_t{dangMo})
          .gan(5, noiDiemCuoi(p.diemCuoi))
          .gan(6, p.luuLuong.nhan)
          .gan(7, p.luuLuong.gui);
      KetQua<bool> co = c.themPhien.buoc();
      if (co.loi) return co.loi;
      p.so = c.themPhien.soNguyen(0);
      return c.themPhien.chay();
    }
    c.suaPhien.gan(1, ketThuc)
        .gan(2, int64_t{dangMo})
        .gan(3, noiDiemCuoi(p.diemCuoi))
        .gan(4, p.luuLuong.nhan)
        .gan(5, p.luuLuong.gui)
        .gan(6, p.so);
    return c.suaPhien.chay();
  };

  // Writes m's row and its sessions' when they changed.
  auto luu = [&](const std::string& id, MayGhi& m, bool doiMay, bool doiPhien,
                 std::optional<PhienMo> phienDong) -> Loi {
    if (phienDong) {
      if (Loi loi = ghiPhien(m.so, *phienDong, false)) return loi;
    }
    if (doiPhien && m.phien) {
      if (Loi loi = ghiPhien(m.so, *m.phien, true)) return loi;
    }
    if (doiMay) {
      c.suaMay.gan(1, m.ten).gan(2, int64_t{m.daXoa});
      if (m.coBoDem) {
        c.suaMay.gan(3, m.nhanCuoi).gan(4, m.guiCuoi);
      } else {
        c.suaMay.ganRong(3).ganRong(4);
      }
      c.suaMay.gan(5, m.thayCuoi).gan(6, m.so);
      if (Loi loi = c.suaMay.chay()) return loi;
    }
    if (doiMay || doiPhien || phienDong) moi[id] = std::move(m);
    return {};
  };

  // Ends m's session once its last handshake is kGiayHetPhien old.
  auto hetPhien = [&](MayGhi& m) -> std::optional<PhienMo> {
    if (!m.phien || bayGio - m.phien->batTayCuoi <= kGiayHetPhien) return std::nullopt;
    std::optional<PhienMo> dong = std::move(m.phien);
    m.phien.reset();
    return dong;
  };

  std::unordered_set<std::string_view> trongSo;
  trongSo.reserve(dsMay.size());
  tt.peers.seTim(dsMay.size());
  for (const MayKhach* pm : dsMay) {
    const MayKhach& mk = *pm;
    trongSo.insert(mk.Id);
    auto it = cacMay_.find(mk.Id);
    const TrangThaiPeer* p = tt.peers.tim(mk.KhoaCong);
    if (it != cacMay_.end() && khongDoi(it->second, mk, p, bayGio)) continue;
    MayGhi m = it != cacMay_.end() ? it->second : MayGhi();
    bool doiMay = false, doiPhien = false;
    if (it == cacMay_.end()) {
      c.themMay.gan(1, mk.Id).gan(2, mk.Ten);
      KetQua<bool> co = c.themMay.buoc();
      if (co.loi) return co.loi;
      m.so = c.themMay.soNguyen(0);
      if (Loi loi = c.themMay.chay()) return loi;
      m.ten = mk.Ten;
      doiMay = true;
    }
    if (m.ten != mk.Ten || m.daXoa) {
      m.ten = mk.Ten;
      m.daXoa = false;
      doiMay = true;
    }
    if (p != nullptr) {
      // A counter lower than the last one: the tunnel restarted and both
      // count from zero. A client never sampled brings what it has so far.
      bool tuDau = !m.coBoDem || p->Nhan < m.nhanCuoi || p->Gui < m.guiCuoi;
      LuuLuong tang{tuDau ? p->Nhan : p->Nhan - m.nhanCuoi, tuDau ? p->Gui : p->Gui - m.guiCuoi};
      if (!m.coBoDem || p->Nhan != m.nhanCuoi || p->Gui != m.guiCuoi) {
        m.coBoDem = true;
        m.nhanCuoi = p->Nhan;
        m.guiCuoi = p->Gui;
        doiMay = true;
      }
      if (p->BatTay > m.thayCuoi) {
        if (m.phien && p->BatTay - m.phien->batTayCuoi > kGiayHetPhien) {
          if (Loi loi = ghiPhien(m.so, *m.phien, false)) return loi;
          m.phien.reset();
        }
        if (!m.phien) {
          m.phien = PhienMo();
          m.phien->batDau = p->BatTay;
        }
        m.phien->batTayCuoi = p->BatTay;
        m.thayCuoi = p->BatTay;
        doiMay = doiPhien = true;
      }
      if (m.phien && !p->DiemCuoi.empty() && m.phien->diemCuoi.size() < kDiemCuoiToiDa &&
          std::find(m.phien->diemCuoi.begin(), m.phien->diemCuoi.end(), p->DiemCuoi) ==
              m.phien->diemCuoi.end()) {
        m.phien->diemCuoi.emplace_back(p->DiemCuoi);
        doiPhien = true;
      }
      if (tang.nhan > 0 || tang.gui > 0) {
        c.congGio.gan(1, m.so).gan(2, gio).gan(3, tang.nhan).gan(4, tang.gui);
        if (Loi loi = c.congGio.chay()) return loi;
        c.congNgay.gan(1, m.so).gan(2, ngay).gan(3, tang.nhan).gan(4, tang.gui);
        if (Loi loi = c.congNgay.chay()) return loi;
        LuuLuong& n = tangTheoMay[mk.Id];
        n.nhan += tang.nhan;
        n.gui += tang.gui;
        if (m.phien) {
          m.phien->luuLuong.nhan += tang.nhan;
          m.phien->luuLuong.gui += tang.gui;
          doiPhien = true;
        }
      }
    }
    std::optional<PhienMo> phienDong = hetPhien(m);
    if (Loi loi = luu(mk.Id, m, doiMay, doiPhien, std::move(phienDong))) return loi;
  }

  // Clients gone from the registry: marked, their sessions still ended.
  for (const auto& [id, cu] : cacMay_) {
    if (trongSo.count(id) != 0 || (cu.daXoa && !cu.phien)) continue;
    MayGhi m = cu;
    bool doiMay = !m.daXoa;
    m.daXoa = true;
    std::optional<PhienMo> phienDong = hetPhien(m);
    if (Loi loi = luu(id, m, doiMay, false, std::move(phienDong))) return loi;
  }
  return {};
}

Loi KhoLichSu::laoHoaKhongKhoa(int64_t bayGio, std::vector<std::string>& boDi) {
  struct {
    const char* sql;
    int64_t moc;
  } xoa[] = {
      // Per client, so that each delete walks its own key's range.
      {"DELETE FROM gio WHERE may = ?1 AND gio < ?2", (bayGio - kGiuTheoGio) / 3600},
      {"DELETE FROM ngay WHERE may = ?1 AND ngay < ?2", bayGio - kGiuTheoNgay},
      {"DELETE FROM phien WHERE may = ?1 AND dang_mo = 0 AND ket_thuc < ?2", bayGio - kGiuTheoNgay},
  };
  for (auto& x : xoa) {
    KetQua<CauLenh> cl = ghi_->chuanBi(x.sql);
    if (cl.loi) return cl.loi;
    for (const auto& [id, m] : cacMay_) {
      cl.giaTri.gan(1, m.so).gan(2, x.moc);
      if (Loi loi = cl.giaTri.chay()) return loi;
    }
  }
  KetQua<CauLenh> suKien = ghi_->chuanBi("DELETE FROM su_kien WHERE thoi_diem < ?");
  if (suKien.loi) return suKien.loi;
  suKien.giaTri.gan(1, bayGio - kGiuTheoNgay);
  if (Loi loi = suKien.giaTri.chay()) return loi;
  // A deleted client whose history has all aged out is forgotten.
  KetQua<CauLenh> quen = ghi_->chuanBi(
      "DELETE FROM may WHERE da_xoa = 1 AND NOT EXISTS (SELECT 1 FROM gio WHERE may = may.so) "
      "AND NOT EXISTS (SELECT 1 FROM ngay WHERE may = may.so) "
      "AND NOT EXISTS (SELECT 1 FROM phien WHERE may = may.so) RETURNING id");
  if (quen.loi) return quen.loi;
  for (;;) {
    KetQua<bool> co = quen.giaTri.buoc();
    if (co.loi) return co.loi;
    if (!co.giaTri) break;
    boDi.push_back(quen.giaTri.chu(0));
  }
  return {};
}

}  // namespace lich_su
