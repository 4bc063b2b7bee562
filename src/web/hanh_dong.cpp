// The client actions behind the dashboard: add, lock, unlock, delete, view and
// download a client's configuration, and apply the configuration.
//
// The changing actions act only on a POST from this site (nguon_yeu_cau.h);
// anything else changes nothing and goes back to the dashboard. Their registry
// operations take cfg.mu themselves; apDung runs after they return, without it.
#include <mutex>

#include "data/cau_hinh_wg.h"
#include "data/may_khach.h"
#include "web/du_lieu_trang.h"
#include "web/nguon_yeu_cau.h"
#include "web/ten_file.h"
#include "web/xu_ly.h"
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

}  // namespace

void xuLyThem(const YeuCau& r, TraLoi& w) {
  // A refused add (empty name, no free address, ...) is not re-applied.
  if (laThayDoiHopLe(r) && !themMayKhach(r.giaTriForm("ten"), r.giaTriForm("ghi_chu")).loi) {
    (void)apDung();
  }
  w.chuyenHuong(303, "/");
}

void xuLyBatTat(const YeuCau& r, TraLoi& w, bool bat) {
  if (laThayDoiHopLe(r)) {
    (void)datBat(r.giaTriForm("id"), bat);
    (void)apDung();
  }
  w.chuyenHuong(303, "/");
}

void xuLyXoa(const YeuCau& r, TraLoi& w) {
  if (laThayDoiHopLe(r)) {
    (void)xoaMayKhach(r.giaTriForm("id"));
    (void)apDung();
  }
  w.chuyenHuong(303, "/");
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
  if (!laThayDoiHopLe(r)) {
    w.chuyenHuong(303, "/");
    return;
  }
  KetQua<std::string> kq = apDung();
  std::string thongBao = kq.loi ? "Loi: " + kq.loi.text() : kq.giaTri;
  w.chuyenHuong(303, "/?tb=" + maHoaTruyVan(thongBao));
}

}  // namespace web
