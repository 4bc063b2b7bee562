/*
 * Adds, renames, locks, unlocks and removes clients in the record, and gives copies of the list
 * sorted by name. Each change is a callback the owner runs under its save lock, and an error from
 * it ends the change before anything is written. Edits of one client share suaMotMayKhach, which
 * hands a copy to the caller's function and has the owner put it back at the same position.
 */
#include "data/may_khach.h"

#include <algorithm>

#include "data/han_muc.h"
#include "data/het_han.h"
#include "data/mat_ma.h"
#include "data/van_ban.h"
#include "platform/clock.h"
#include "platform/text.h"

KetQua<MayKhach> themMayKhach(SoDangKy& so, const std::string& ten, const std::string& ghiChu,
                              const std::optional<ThoiDiem>& hetHan,
                              const std::optional<double>& hanMucGb) {
  if (hanMucGb) {
    if (Loi loi = kiemTraHanMucGb(*hanMucGb)) return {{}, loi};
  }
  MayKhach m;
  Loi loi = so.thayDoiMot([&](const CauHinh& cfg, size_t& viTri, MayKhach& moi) {
    KetQua<std::string> tenSach = lamSachNhan(ten, "ten", true);
    if (tenSach.loi) return tenSach.loi;
    if (tenSach.giaTri.empty()) return Loi("thieu ten");
    KetQua<std::string> ghiChuSach = lamSachNhan(ghiChu, "ghi chu", false);
    if (ghiChuSach.loi) return ghiChuSach.loi;

    // Picked inside the callback, from the list as it stands under the lock, so two adds at once
    // cannot both work from the same list.
    KetQua<std::string> dc = diaChiTiepTheo(cfg);
    if (dc.loi) return dc.loi;
    KetQua<CapKhoa> cap = taoCapKhoa();
    if (cap.loi) return cap.loi;

    m.Id = chuoiNgauNhien(8);
    m.Ten = tenSach.giaTri;
    m.GhiChu = ghiChuSach.giaTri;
    m.DiaChiVPN = dc.giaTri;
    m.KhoaRieng = cap.giaTri.Rieng;
    m.KhoaCong = cap.giaTri.Cong;
    m.Bat = true;
    m.Tao = ThoiDiem::tuGio(so.moiTruong().bayGio());
    m.HetHan = hetHan;
    m.HanMucGb = hanMucGb;
    // A position equal to the list's size makes thayDoiMot append: with 3 clients, viTri is 3.
    viTri = cfg.Peers.size();
    moi = m;
    return Loi();
  });
  // m may be filled in already when the save fails, so an empty client goes back with the error.
  if (loi) return {{}, loi};
  return {m, Loi()};
}

KetQua<MayKhach> suaMayKhach(SoDangKy& so, const std::string& id, const std::string& ten,
                             const std::string& ghiChu) {
  KetQua<std::string> tenSach = lamSachNhan(ten, "ten", true);
  if (tenSach.loi) return {{}, tenSach.loi};
  if (tenSach.giaTri.empty()) return {{}, Loi("thieu ten")};
  KetQua<std::string> ghiChuSach = lamSachNhan(ghiChu, "ghi chu", false);
  if (ghiChuSach.loi) return {{}, ghiChuSach.loi};
  MayKhach ra;
  Loi loi = suaMotMayKhach(so, id, [&](MayKhach& m) {
    m.Ten = tenSach.giaTri;
    m.GhiChu = ghiChuSach.giaTri;
    // Copied after both edits; handed back only if the save succeeds.
    ra = m;
    return Loi();
  });
  if (loi) return {{}, loi};
  return {ra, Loi()};
}

MayKhach* timMayKhach(CauHinh& ch, const std::string& id) {
  for (MayKhach& m : ch.Peers) {
    if (m.Id == id) return &m;
  }
  return nullptr;
}

const MayKhach* timMayKhach(const CauHinh& ch, const std::string& id) {
  // The other overload only reads the list, and the pointer becomes const again on return.
  return timMayKhach(const_cast<CauHinh&>(ch), id);
}

Loi suaMotMayKhach(SoDangKy& so, const std::string& id, const std::function<Loi(MayKhach&)>& sua) {
  return so.thayDoiMot([&](const CauHinh& cfg, size_t& viTri, MayKhach& moi) {
    const MayKhach* m = timMayKhach(cfg, id);
    if (m == nullptr) return Loi("khong thay may khach");
    // The pointer's distance from the start of the list is the index: the third client gives 2.
    viTri = static_cast<size_t>(m - cfg.Peers.data());
    moi = *m;
    return sua(moi);
  });
}

Loi datBat(SoDangKy& so, const std::string& id, bool bat, int64_t dungThang) {
  return suaMotMayKhach(so, id, [&](MayKhach& m) {
    // Only the step from locked to enabled is checked; locking, or enabling a client already
    // enabled, passes even after its expiry.
    if (bat && !m.Bat && daHetHan(m, so.moiTruong().unixNanoBayGio())) {
      return Loi("may khach da het han, hay doi ngay het han truoc khi mo khoa");
    }
    if (bat && !m.Bat && daVuotHanMuc(m, dungThang)) {
      return Loi("may khach da dung het han muc thang nay (" + hienThiHanMuc(*m.HanMucGb) +
                 " GiB), hay nang hoac bo han muc truoc khi mo khoa");
    }
    m.Bat = bat;
    // Locked or unlocked by hand: the new month no longer unlocks it.
    m.KhoaHanMuc.clear();
    return Loi();
  });
}

Loi xoaMayKhach(SoDangKy& so, const std::string& id) {
  // Needs thayDoi, since thayDoiMot can only replace or append a client.
  return so.thayDoi([&](CauHinh& cfg) {
    // The first only, as every other action finds it: a file edited by hand
    // may hold the id twice, and the other client is not the one named.
    auto it = std::find_if(cfg.Peers.begin(), cfg.Peers.end(),
                           [&](const MayKhach& m) { return m.Id == id; });
    if (it != cfg.Peers.end()) cfg.Peers.erase(it);
    return Loi();
  });
}

std::vector<MayKhach> danhSachSapXep(const SoDangKy& so) {
  // The shared list is sorted already: a copy of it is the answer.
  std::shared_ptr<const DanhSachChung> ds = so.danhSachChung();
  // ds keeps the shared list alive while it is copied, even if a change replaces it meanwhile.
  return std::vector<MayKhach>(ds->begin(), ds->end());
}

std::vector<MayKhach> sapXepTheoTen(const std::vector<MayKhach>& ban) {
  // Lower-case each name once, not on every comparison.
  std::vector<std::pair<std::string, size_t>> khoaSapXep;
  khoaSapXep.reserve(ban.size());
  for (size_t i = 0; i < ban.size(); ++i)
    khoaSapXep.emplace_back(platform::chuThuong(ban[i].Ten), i);
  // Equal names fall back to the index, so "An" at 0 stays before "an" at 1.
  std::sort(khoaSapXep.begin(), khoaSapXep.end());
  std::vector<MayKhach> ra;
  ra.reserve(ban.size());
  for (const auto& k : khoaSapXep) ra.push_back(ban[k.second]);
  return ra;
}
