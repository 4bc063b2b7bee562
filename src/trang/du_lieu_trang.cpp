/*
 * Turns registry records into the named fields that pages read. Configuration values are copied
 * out inside the registry's read callback and put into page data after it returns, while a
 * client's fields are filled from the copy passed in. Optional values that are absent become empty
 * strings.
 */
#include "trang/du_lieu_trang.h"

#include "data/han_muc.h"
#include "data/het_han.h"
#include "data/khoi_tao.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/url.h"

namespace web {

DuLieuTrang duLieuCfg(const SoDangKy& so) {
  std::string diemCuoi, diaChiWeb, khoaCong, diaChiMC;
  int64_t congLang, mask;
  so.doc([&](const CauHinh& cfg) {
    diemCuoi = cfg.DiemCuoi;
    diaChiWeb = cfg.DiaChiWeb;
    khoaCong = cfg.KhoaCongMC;
    diaChiMC = cfg.DiaChiMC;
    congLang = cfg.CongLang;
    mask = cfg.MaskMang;
  });
  DuLieuTrang d;
  d.set("DiemCuoi", diemCuoi);
  d.set("CongLang", std::to_string(congLang));
  d.set("DiaChiWeb", diaChiWeb);
  d.set("KhoaCongMC", khoaCong);
  d.set("DiaChiMC", diaChiMC);
  d.set("MaskMang", std::to_string(mask));
  return d;
}

bool conMatKhauBanDau(const SoDangKy& so) {
  // A failed lookup counts as no note, and so does anything of that name that is not a regular
  // file.
  KetQua<platform::ThongTinFile> tt =
      so.moiTruong().thongTin(platform::noiDuongDan(so.thuMuc(), kTenFileMatKhauBanDau));
  return !tt.loi && tt.giaTri.laFileThuong;
}

DuLieuTrang duLieuMay(const MayKhach& m) {
  DuLieuTrang d;
  ganMay(d, m);
  return d;
}

// Sets each field even when its value is empty, so filling the same d again for another client
// leaves nothing of the previous one.
void ganMay(DuLieuTrang& d, const MayKhach& m) {
  d["Id"] = DuLieuTrang(m.Id);
  d["IdURL"] = DuLieuTrang(maHoaThamSo(m.Id));
  d["Ten"] = DuLieuTrang(m.Ten);
  d["GhiChu"] = DuLieuTrang(m.GhiChu);
  d["DiaChiVPN"] = DuLieuTrang(m.DiaChiVPN);
  d["Bat"] = DuLieuTrang(m.Bat);
  d["HetHan"] = DuLieuTrang(m.HetHan ? hienThiNgay(*m.HetHan) : std::string());
  d["HetHanO"] = DuLieuTrang(m.HetHan ? giaTriONgay(*m.HetHan) : std::string());
  d["HanMuc"] = DuLieuTrang(m.HanMucGb ? hienThiHanMuc(*m.HanMucGb) : std::string());
  // Locked by its quota and by nothing else since.
  d["HetDungLuong"] = DuLieuTrang(!m.Bat && !m.KhoaHanMuc.empty());
}

std::string maHoaThamSo(const std::string& s) { return platform::maHoaPhanTram(s, "-._~"); }

}  // namespace web
