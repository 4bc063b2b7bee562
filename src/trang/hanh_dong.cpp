// The client actions behind the dashboard: add, lock, unlock, delete, set the
// expiry date, view and download a client's configuration, and apply the
// configuration.
//
// The changing actions act only on a POST from this site (nguon_yeu_cau.h);
// anything else changes nothing and goes back to the dashboard. Their registry
// operations hold the registry's lock themselves; apDung runs after they
// return, without it.
// A change that fails, or whose apply fails, goes back to the dashboard with
// "Loi: " and the error in `tb` (signed, thong_bao.h); every action writes one
// activity log line.
#include <optional>

#include "data/cau_hinh_wg.h"
#include "data/het_han.h"
#include "data/may_khach.h"
#include "may_chu/nguon_yeu_cau.h"
#include "platform/clock.h"
#include "trang/du_lieu_trang.h"
#include "trang/nhat_ky_viec.h"
#include "trang/ten_file.h"
#include "trang/thong_bao.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"
#include "wg/ap_dung.h"

namespace web {
namespace {

// One client and its configuration text, copied under the registry's lock.
struct BanSaoMay {
  bool co = false;
  MayKhach may;
  std::string cauHinh;
};

BanSaoMay timBanSao(const SoDangKy& so, const std::string& id) {
  return so.doc([&](const CauHinh& cfg) {
    BanSaoMay ra;
    if (const MayKhach* m = timMayKhach(cfg, id)) {
      ra.co = true;
      ra.may = *m;
      ra.cauHinh = cauHinhMayKhach(cfg, *m);
    }
    return ra;
  });
}

// The client's name for the log; none when no client has this id.
std::optional<std::string> tenMay(const SoDangKy& so, const std::string& id) {
  return so.doc([&](const CauHinh& cfg) -> std::optional<std::string> {
    const MayKhach* m = timMayKhach(cfg, id);
    if (m == nullptr) return std::nullopt;
    return m->Ten;
  });
}

// The dashboard, with the error as its notice when there is one.
void veBang(const YeuCau& r, TraLoi& w, const Loi& loi = Loi()) {
  if (!loi) {
    w.chuyenHuong(303, "/");
    return;
  }
  w.chuyenHuong(303, duongDanThongBao(r, "Loi: " + loi.text()));
}

// The apply after a change: only a failure is worth telling.
Loi apDungSauThayDoi(UngDungWeb& ud) {
  KetQua<std::string> kq = ud.wg().apDung();
  if (kq.loi) ghiViecLoi(ud.moiTruong(), "Ap dung loi:", kq.loi);
  return kq.loi;
}

// The form's expiry date: none, or one still ahead.
KetQua<std::optional<ThoiDiem>> ngayTuForm(platform::MoiTruong& mt, const YeuCau& r) {
  KetQua<std::optional<ThoiDiem>> kq = docNgayHetHan(r.giaTriForm("het_han"), lechMuiGioMay(mt));
  if (!kq.loi && kq.giaTri && daQua(*kq.giaTri, mt.unixNanoBayGio())) {
    return {std::nullopt, Loi("ngay het han da qua")};
  }
  return kq;
}

KetQua<MayKhach> themTuForm(SoDangKy& so, const YeuCau& r) {
  KetQua<std::optional<ThoiDiem>> hetHan = ngayTuForm(so.moiTruong(), r);
  if (hetHan.loi) return {{}, hetHan.loi};
  return themMayKhach(so, r.giaTriForm("ten"), r.giaTriForm("ghi_chu"), hetHan.giaTri);
}

}  // namespace

void xuLyThem(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(r, w);
  KetQua<MayKhach> kq = themTuForm(ud.so(), r);
  // A refused add (empty name, no free address, ...) is not applied.
  if (kq.loi) {
    ghiViecLoi(ud.moiTruong(), "Them may khach loi:", kq.loi);
    return veBang(r, w, kq.loi);
  }
  const std::optional<ThoiDiem>& hetHan = kq.giaTri.HetHan;
  ghiViecMayKhach(ud.moiTruong(), "Them may khach:", kq.giaTri.Ten, kq.giaTri.Id,
                  hetHan ? "het_han=" + hetHan->rfc3339() : "");
  veBang(r, w, apDungSauThayDoi(ud));
}

void xuLyBatTat(UngDungWeb& ud, const YeuCau& r, TraLoi& w, bool bat) {
  if (!laThayDoiHopLe(r)) return veBang(r, w);
  std::string id = r.giaTriForm("id");
  std::string ten = tenMay(ud.so(), id).value_or("");
  Loi loi = datBat(ud.so(), id, bat);
  std::string viec = bat ? "Mo khoa may khach" : "Khoa may khach";
  ghiViecMayKhach(ud.moiTruong(), viec + (loi ? " loi:" : ":"), ten, id, loi.text());
  // Applied in every case, as the record may differ from what WireGuard runs.
  Loi loiApDung = apDungSauThayDoi(ud);
  veBang(r, w, loi ? loi : loiApDung);
}

void xuLyXoa(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(r, w);
  std::string id = r.giaTriForm("id");
  std::optional<std::string> ten = tenMay(ud.so(), id);
  Loi loi = xoaMayKhach(ud.so(), id);
  if (!loi && !ten) loi = Loi("khong thay may khach");
  ghiViecMayKhach(ud.moiTruong(), loi ? "Xoa may khach loi:" : "Xoa may khach:", ten.value_or(""),
                  id, loi.text());
  Loi loiApDung = apDungSauThayDoi(ud);
  veBang(r, w, loi ? loi : loiApDung);
}

void xuLyHetHan(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(r, w);
  std::string id = r.giaTriForm("id");
  // The clear button sends "bo", and the date field is then ignored; without
  // it a date is needed.
  KetQua<std::optional<ThoiDiem>> hetHan;
  if (r.giaTriForm("bo").empty()) {
    hetHan = ngayTuForm(ud.moiTruong(), r);
    if (!hetHan.loi && !hetHan.giaTri) hetHan.loi = Loi("khong thay ngay het han");
  }
  KetQua<MayKhach> kq;
  kq.loi = hetHan.loi;
  if (!kq.loi) kq = datHetHan(ud.so(), id, hetHan.giaTri);
  if (kq.loi) {
    ghiViecMayKhach(ud.moiTruong(), "Doi ngay het han loi:", tenMay(ud.so(), id).value_or(""), id,
                    kq.loi.text());
    return veBang(r, w, kq.loi);
  }
  const std::optional<ThoiDiem>& moi = kq.giaTri.HetHan;
  ghiViecMayKhach(ud.moiTruong(), "Doi ngay het han:", kq.giaTri.Ten, id,
                  moi ? "het_han=" + moi->rfc3339() : "bo ngay het han");
  // The enabled flag did not change: WireGuard runs the same peers.
  veBang(r, w);
}

void xuLyTaiFile(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  BanSaoMay b = timBanSao(ud.so(), r.giaTriQuery("id"));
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

void xuLyXem(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  BanSaoMay b = timBanSao(ud.so(), r.giaTriQuery("id"));
  if (!b.co) {
    w.khongThay();
    return;
  }
  DuLieuTrang d;
  d.set("May", duLieuMay(b.may));
  d.set("CauHinh", b.cauHinh);
  ud.hienTrang(w, "xem.html", d);
}

void xuLyApDung(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(r, w);
  KetQua<std::string> kq = ud.wg().apDung();
  if (kq.loi) {
    ghiViecLoi(ud.moiTruong(), "Ap dung loi:", kq.loi);
  } else {
    ghiViec(ud.moiTruong(), "Ap dung:", kq.giaTri);
  }
  std::string thongBao = kq.loi ? "Loi: " + kq.loi.text() : kq.giaTri;
  w.chuyenHuong(303, duongDanThongBao(r, thongBao));
}

}  // namespace web
