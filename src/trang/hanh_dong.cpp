// The client actions behind the dashboard: add, lock, unlock, delete, set the
// expiry date, view and download a client's configuration, and apply the
// configuration.
//
// The changing actions act only on a POST from this site (nguon_yeu_cau.h);
// anything else changes nothing and goes back to the dashboard. Their registry
// operations take cfg.mu themselves; apDung runs after they return, without it.
// A change that fails, or whose apply fails, goes back to the dashboard with
// "Loi: " and the error in `tb`; every action writes one activity log line.
#include <mutex>
#include <optional>

#include "data/cau_hinh_wg.h"
#include "data/het_han.h"
#include "data/may_khach.h"
#include "platform/clock.h"
#include "trang/du_lieu_trang.h"
#include "may_chu/nguon_yeu_cau.h"
#include "trang/nhat_ky_viec.h"
#include "trang/ten_file.h"
#include "trang/xu_ly.h"
#include "wg/ap_dung.h"

namespace web {
namespace {

// One client and its configuration text, copied under cfg.mu.
struct BanSaoMay {
  bool co = false;
  MayKhach may;
  std::string cauHinh;
};

BanSaoMay timBanSao(const std::string& id) {
  BanSaoMay ra;
  std::lock_guard<std::mutex> khoa(cfg.mu);
  if (const MayKhach* m = timMayKhach(id)) {
    ra.co = true;
    ra.may = *m;
    ra.cauHinh = cauHinhMayKhach(*m);
  }
  return ra;
}

// The client's name for the log; none when no client has this id.
std::optional<std::string> tenMay(const std::string& id) {
  std::lock_guard<std::mutex> khoa(cfg.mu);
  const MayKhach* m = timMayKhach(id);
  if (m == nullptr) return std::nullopt;
  return m->Ten;
}

// The dashboard, with the error as its notice when there is one.
void veBang(TraLoi& w, const Loi& loi = Loi()) {
  if (!loi) {
    w.chuyenHuong(303, "/");
    return;
  }
  w.chuyenHuong(303, "/?tb=" + maHoaTruyVan("Loi: " + loi.text()));
}

// The apply after a change: only a failure is worth telling.
Loi apDungSauThayDoi() {
  KetQua<std::string> kq = apDung();
  if (kq.loi) ghiViecLoi("Ap dung loi:", kq.loi);
  return kq.loi;
}

// The form's expiry date: none, or one still ahead.
KetQua<std::optional<ThoiDiem>> ngayTuForm(const YeuCau& r) {
  KetQua<std::optional<ThoiDiem>> kq =
      docNgayHetHan(r.giaTriForm("het_han"), platform::bayGio().lechGiay);
  if (!kq.loi && kq.giaTri && daQua(*kq.giaTri, platform::unixNanoBayGio())) {
    return {std::nullopt, Loi("ngay het han da qua")};
  }
  return kq;
}

KetQua<MayKhach> themTuForm(const YeuCau& r) {
  KetQua<std::optional<ThoiDiem>> hetHan = ngayTuForm(r);
  if (hetHan.loi) return {{}, hetHan.loi};
  return themMayKhach(r.giaTriForm("ten"), r.giaTriForm("ghi_chu"), hetHan.giaTri);
}

}  // namespace

void xuLyThem(const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(w);
  KetQua<MayKhach> kq = themTuForm(r);
  // A refused add (empty name, no free address, ...) is not applied.
  if (kq.loi) {
    ghiViecLoi("Them may khach loi:", kq.loi);
    return veBang(w, kq.loi);
  }
  const std::optional<ThoiDiem>& hetHan = kq.giaTri.HetHan;
  ghiViecMayKhach("Them may khach:", kq.giaTri.Ten, kq.giaTri.Id,
                  hetHan ? "het_han=" + hetHan->rfc3339() : "");
  veBang(w, apDungSauThayDoi());
}

void xuLyBatTat(const YeuCau& r, TraLoi& w, bool bat) {
  if (!laThayDoiHopLe(r)) return veBang(w);
  std::string id = r.giaTriForm("id");
  std::string ten = tenMay(id).value_or("");
  Loi loi = datBat(id, bat);
  std::string viec = bat ? "Mo khoa may khach" : "Khoa may khach";
  ghiViecMayKhach(viec + (loi ? " loi:" : ":"), ten, id, loi.text());
  // Applied in every case, as the record may differ from what WireGuard runs.
  Loi loiApDung = apDungSauThayDoi();
  veBang(w, loi ? loi : loiApDung);
}

void xuLyXoa(const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(w);
  std::string id = r.giaTriForm("id");
  std::optional<std::string> ten = tenMay(id);
  Loi loi = xoaMayKhach(id);
  if (!loi && !ten) loi = Loi("khong thay may khach");
  ghiViecMayKhach(loi ? "Xoa may khach loi:" : "Xoa may khach:", ten.value_or(""), id, loi.text());
  Loi loiApDung = apDungSauThayDoi();
  veBang(w, loi ? loi : loiApDung);
}

void xuLyHetHan(const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(w);
  std::string id = r.giaTriForm("id");
  // The clear button sends "bo", and the date field is then ignored; without
  // it a date is needed.
  KetQua<std::optional<ThoiDiem>> hetHan;
  if (r.giaTriForm("bo").empty()) {
    hetHan = ngayTuForm(r);
    if (!hetHan.loi && !hetHan.giaTri) hetHan.loi = Loi("khong thay ngay het han");
  }
  KetQua<MayKhach> kq;
  kq.loi = hetHan.loi;
  if (!kq.loi) kq = datHetHan(id, hetHan.giaTri);
  if (kq.loi) {
    ghiViecMayKhach("Doi ngay het han loi:", tenMay(id).value_or(""), id, kq.loi.text());
    return veBang(w, kq.loi);
  }
  const std::optional<ThoiDiem>& moi = kq.giaTri.HetHan;
  ghiViecMayKhach("Doi ngay het han:", kq.giaTri.Ten, id,
                  moi ? "het_han=" + moi->rfc3339() : "bo ngay het han");
  // The enabled flag did not change: WireGuard runs the same peers.
  veBang(w);
}

void xuLyTaiFile(const YeuCau& r, TraLoi& w) {
  BanSaoMay b = timBanSao(r.giaTriQuery("id"));
  if (!b.co) {
    w.khongThay();
    return;
  }
  w.trangThai = 200;
  w.datTieuDe("Content-Type", "application/octet-stream");
  w.datTieuDe("Content-Disposition",
              "attachment; filename=\"" + antoanTenFile(b.may.Ten) + ".conf\"");
  w.than = std::move(b.cauHinh);
}

void xuLyXem(const YeuCau& r, TraLoi& w) {
  BanSaoMay b = timBanSao(r.giaTriQuery("id"));
  if (!b.co) {
    w.khongThay();
    return;
  }
  DuLieuTrang d;
  d.set("May", duLieuMay(b.may));
  d.set("CauHinh", b.cauHinh);
  hienTrang(w, "xem.html", d);
}

void xuLyApDung(const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(w);
  KetQua<std::string> kq = apDung();
  if (kq.loi) {
    ghiViecLoi("Ap dung loi:", kq.loi);
  } else {
    ghiViec("Ap dung:", kq.giaTri);
  }
  std::string thongBao = kq.loi ? "Loi: " + kq.loi.text() : kq.giaTri;
  w.chuyenHuong(303, "/?tb=" + maHoaTruyVan(thongBao));
}

}  // namespace web
