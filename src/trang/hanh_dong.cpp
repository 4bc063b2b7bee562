// The client actions behind the dashboard: add, lock, unlock, delete, set the
// expiry date and the monthly quota, view and download a client's configuration, and apply the
// configuration.
//
// The changing actions act only on a POST from this site (nguon_yeu_cau.h);
// anything else changes nothing and goes back to the dashboard. Their registry
// operations hold the registry's lock themselves; apDung runs after they
// return, without it.
// Every action goes back to the dashboard (303 to "/") with one notice in its
// cookie (thong_bao.h) naming the client: what was done, or "Loi: " and why
// it was refused, or what was kept when only the apply failed. Every action
// writes one activity log line.
#include <map>
#include <optional>

#include "data/bo_dau.h"
#include "data/cau_hinh_wg.h"
#include "data/han_muc.h"
#include "data/het_han.h"
#include "data/lich_dia_phuong.h"
#include "data/may_khach.h"
#include "lich_su/dung_thang.h"
#include "may_chu/bao_ve.h"
#include "may_chu/nguon_yeu_cau.h"
#include "platform/clock.h"
#include "trang/che_do_xem.h"
#include "trang/du_lieu_trang.h"
#include "trang/kich_thuoc.h"
#include "trang/nhat_ky_viec.h"
#include "trang/o_xem_bang.h"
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

// Back to the dashboard, in the view the action's form carried (its hidden
// fields): exactly "/" for the default view. Without a notice for a request
// from elsewhere.
void veBang(const YeuCau& r, TraLoi& w) { w.chuyenHuong(303, duongDanBang(cheDoTuForm(r))); }

// The apply button's notice path with the view its form carried after it.
std::string voiCheDoXem(const YeuCau& r, const std::string& duongDan) {
  std::string tv = truyVanCheDo(cheDoTuForm(r));
  return tv.empty() ? duongDan : duongDan + "&" + tv;
}

void veBang(const YeuCau& r, TraLoi& w, const ThongBaoViec& tb) {
  veBang(r, w);
  datThongBao(r, w, tb);
}

ThongBaoViec thongBaoLoi(const Loi& loi, const std::string& id) {
  return {LoaiThongBao::Loi, "Loi: " + loi.text(), id};
}

std::string trongNgoac(const std::string& ten) { return "«" + ten + "»"; }

// A change that was saved: what was done, and when the apply then failed,
// that the change is kept and how to load it.
ThongBaoViec daLuu(const std::string& chu, const std::string& id, const Loi& loiApDung,
                   LoaiThongBao loai = LoaiThongBao::ThanhCong) {
  if (!loiApDung) return {loai, chu, id};
  return {LoaiThongBao::Loi,
          chu + " (thay đổi đã được lưu), nhưng nạp vào WireGuard lỗi: " + loiApDung.text() +
              ". Bấm \"Áp dụng\" để nạp lại.",
          id};
}

// Another client's name that reads as m's (letter case and diacritics aside).
std::optional<std::string> tenTrung(const SoDangKy& so, const MayKhach& m) {
  const std::string khoa = boDau(m.Ten);
  std::string ten;
  return so.doc([&](const CauHinh& cfg) -> std::optional<std::string> {
    for (const MayKhach& p : cfg.Peers) {
      if (p.Id == m.Id) continue;
      boDauVao(p.Ten, ten);
      if (ten == khoa) return p.Ten;
    }
    return std::nullopt;
  });
}

// The notice of a name that was accepted, and a warning when another client
// already goes by it.
ThongBaoViec daLuuTen(const SoDangKy& so, const std::string& chu, const MayKhach& m,
                      const Loi& loiApDung) {
  std::optional<std::string> trung = tenTrung(so, m);
  if (!trung) return daLuu(chu, m.Id, loiApDung);
  return daLuu(chu + ". Lưu ý: tên này trùng với máy khách " + trongNgoac(*trung) +
                   " đã có; nên đặt tên khác để dễ phân biệt",
               m.Id, loiApDung, LoaiThongBao::CanhBao);
}

// The apply after a change: only a failure is worth telling.
Loi apDungSauThayDoi(UngDungWeb& ud, const YeuCau& r) {
  KetQua<std::string> kq = ud.wg().apDung();
  if (kq.loi) ghiViecLoi(ud.nhatKy(r), "Ap dung loi:", kq.loi);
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
  KetQua<std::optional<double>> hanMuc = docHanMucGb(r.giaTriForm("han_muc_gb"));
  if (hanMuc.loi) return {{}, hanMuc.loi};
  return themMayKhach(so, r.giaTriForm("ten"), r.giaTriForm("ghi_chu"), hetHan.giaTri,
                      hanMuc.giaTri);
}

// The client's received plus sent bytes of this local month; 0 without a
// history.
int64_t dungThangNay(UngDungWeb& ud, const std::string& id) {
  if (ud.lichSu() == nullptr) return 0;
  const ThangDiaPhuong thang = thangNay(ud.moiTruong());
  std::map<std::string, int64_t> dung = lich_su::dungTuDauThang(ud.lichSu(), thang.dau);
  auto it = dung.find(id);
  return it == dung.end() ? 0 : it->second;
}

std::string moTaThem(const MayKhach& m) {
  std::string ra = m.HetHan ? "het_han=" + m.HetHan->rfc3339() : "";
  if (m.HanMucGb) {
    ra += (ra.empty() ? "" : " ") + std::string("han_muc_gb=") + hienThiHanMuc(*m.HanMucGb);
  }
  return ra;
}

}  // namespace

void xuLyThem(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(r, w);
  KetQua<MayKhach> kq = themTuForm(ud.so(), r);
  // A refused add (empty name, no free address, ...) is not applied.
  if (kq.loi) {
    ghiViecLoi(ud.nhatKy(r), "Them may khach loi:", kq.loi);
    return veBang(r, w, thongBaoLoi(kq.loi, ""));
  }
  const MayKhach& m = kq.giaTri;
  ghiViecMayKhach(ud.nhatKy(r), "Them may khach:", m.Ten, m.Id, moTaThem(m));
  Loi loiApDung = apDungSauThayDoi(ud, r);
  veBang(r, w, daLuuTen(ud.so(), "Đã thêm " + trongNgoac(m.Ten), m, loiApDung));
}

void xuLyBatTat(UngDungWeb& ud, const YeuCau& r, TraLoi& w, bool bat) {
  if (!laThayDoiHopLe(r)) return veBang(r, w);
  std::string id = r.giaTriForm("id");
  std::string ten = tenMay(ud.so(), id).value_or("");
  // Unlocking counts this month's traffic against the client's quota.
  Loi loi = datBat(ud.so(), id, bat, bat ? dungThangNay(ud, id) : 0);
  std::string viec = bat ? "Mo khoa may khach" : "Khoa may khach";
  ghiViecMayKhach(ud.nhatKy(r), viec + (loi ? " loi:" : ":"), ten, id, loi.text());
  // Applied in every case, as the record may differ from what WireGuard runs.
  Loi loiApDung = apDungSauThayDoi(ud, r);
  if (loi) return veBang(r, w, thongBaoLoi(loi, id));
  veBang(r, w, daLuu((bat ? "Đã mở khóa " : "Đã khóa ") + trongNgoac(ten), id, loiApDung));
}

void xuLyXoa(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(r, w);
  std::string id = r.giaTriForm("id");
  std::optional<std::string> ten = tenMay(ud.so(), id);
  Loi loi = xoaMayKhach(ud.so(), id);
  if (!loi && !ten) loi = Loi("khong thay may khach");
  ghiViecMayKhach(ud.nhatKy(r), loi ? "Xoa may khach loi:" : "Xoa may khach:", ten.value_or(""), id,
                  loi.text());
  Loi loiApDung = apDungSauThayDoi(ud, r);
  if (loi) return veBang(r, w, thongBaoLoi(loi, ""));
  veBang(r, w, daLuu("Đã xóa " + trongNgoac(*ten), "", loiApDung));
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
    ghiViecMayKhach(ud.nhatKy(r), "Doi ngay het han loi:", tenMay(ud.so(), id).value_or(""), id,
                    kq.loi.text());
    return veBang(r, w, thongBaoLoi(kq.loi, id));
  }
  const std::optional<ThoiDiem>& moi = kq.giaTri.HetHan;
  ghiViecMayKhach(ud.nhatKy(r), "Doi ngay het han:", kq.giaTri.Ten, id,
                  moi ? "het_han=" + moi->rfc3339() : "bo ngay het han");
  // The enabled flag did not change: WireGuard runs the same peers.
  veBang(r, w, daLuu("Đã lưu hạn dùng của " + trongNgoac(kq.giaTri.Ten), id, Loi()));
}

void xuLyHanMuc(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(r, w);
  std::string id = r.giaTriForm("id");
  // The clear button sends "bo", and the quota field is then ignored; without
  // it a quota is needed.
  KetQua<std::optional<double>> hanMuc;
  if (r.giaTriForm("bo").empty()) {
    hanMuc = docHanMucGb(r.giaTriForm("han_muc_gb"));
    if (!hanMuc.loi && !hanMuc.giaTri) hanMuc.loi = Loi("thieu han muc thang (GiB)");
  }
  KetQua<MayKhach> kq;
  kq.loi = hanMuc.loi;
  if (!kq.loi) kq = datHanMuc(ud.so(), id, hanMuc.giaTri);
  if (kq.loi) {
    ghiViecMayKhach(ud.nhatKy(r), "Doi han muc thang loi:", tenMay(ud.so(), id).value_or(""), id,
                    kq.loi.text());
    return veBang(r, w, thongBaoLoi(kq.loi, tenMay(ud.so(), id) ? id : ""));
  }
  const MayKhach& m = kq.giaTri;
  ghiViecMayKhach(ud.nhatKy(r), "Doi han muc thang:", m.Ten, id,
                  m.HanMucGb ? "han_muc_gb=" + hienThiHanMuc(*m.HanMucGb) : "bo han muc");
  // The enabled flag did not change: a client locked by its quota is
  // unlocked by hand ("Mở") once the quota allows it.
  veBang(r, w, daLuu("Đã lưu hạn mức tháng của " + trongNgoac(m.Ten), id, Loi()));
}

void xuLySua(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(r, w);
  std::string id = r.giaTriForm("id");
  std::optional<std::string> cu = tenMay(ud.so(), id);
  KetQua<MayKhach> kq = suaMayKhach(ud.so(), id, r.giaTriForm("ten"), r.giaTriForm("ghi_chu"));
  if (kq.loi) {
    ghiViecMayKhach(ud.nhatKy(r), "Sua may khach loi:", cu.value_or(""), id, kq.loi.text());
    return veBang(r, w, thongBaoLoi(kq.loi, cu ? id : ""));
  }
  ghiViecMayKhach(ud.nhatKy(r), "Sua may khach:", kq.giaTri.Ten, id, "ten cu: " + cu.value_or(""));
  // The peers WireGuard runs are the same: the server text's comment line
  // follows at the next apply.
  veBang(r, w,
         daLuuTen(ud.so(), "Đã lưu tên và ghi chú của " + trongNgoac(kq.giaTri.Ten), kq.giaTri,
                  Loi()));
}

void xuLyTaiFile(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  BanSaoMay b = timBanSao(ud.so(), r.giaTriQuery("id"));
  if (!b.co) {
    w.khongThay();
    return;
  }
  w.trangThai = 200;
  w.datTieuDe("Content-Type", "application/octet-stream");
  datKhongCache(w);  // the file holds the client's private key
  w.datTieuDe("Content-Disposition",
              "attachment; filename=\"" + antoanTenFile(b.may.Ten, b.may.Id) + ".conf\"");
  w.than = std::move(b.cauHinh);
}

void xuLyXem(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  BanSaoMay b = timBanSao(ud.so(), r.giaTriQuery("id"));
  if (!b.co) {
    w.khongThay();
    return;
  }
  DuLieuTrang d;
  // The view the page was opened from: its expiry form and its way back
  // return to it.
  CheDoXem xem = cheDoTuTruyVan(r);
  ganXemAn(d, xem);
  d.set("VeBang", duongDanBang(xem));
  d.set("May", duLieuMay(b.may));
  d.set("CoLichSu", ud.lichSu() != nullptr);
  d.set("DungThang", docKichThuoc(dungThangNay(ud, b.may.Id)));
  d.set("CauHinh", b.cauHinh);
  d.set("MatKhauBanDau", conMatKhauBanDau(ud.so()));
  // Files made before the endpoint is set name a placeholder host.
  d.set("ChuaCoDiemCuoi", ud.so().doc([](const CauHinh& cfg) { return cfg.DiemCuoi.empty(); }));
  ud.hienTrang(w, "xem.html", d);
  datKhongCache(w);  // the private key, in the text and its QR code
}

void xuLyApDung(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (!laThayDoiHopLe(r)) return veBang(r, w);
  KetQua<std::string> kq = ud.wg().apDung();
  if (kq.loi) {
    ghiViecLoi(ud.nhatKy(r), "Ap dung loi:", kq.loi);
  } else {
    ghiViec(ud.nhatKy(r), "Ap dung:", kq.giaTri);
  }
  std::string thongBao = kq.loi ? "Loi: " + kq.loi.text() : kq.giaTri;
  w.chuyenHuong(303, voiCheDoXem(r, duongDanThongBao(r, thongBao)));
}

}  // namespace web
