#include "platform/bao_ve_thu_muc.h"

#include "platform/moi_truong.h"
#include "platform/paths.h"

namespace platform {
namespace {

Loi boc(const Loi& loi) { return loi.boc("khong bao ve duoc thu muc du lieu"); }

// The path must still lead to the folder recorded: Win32 reaches every entry
// by its path, so a folder on the way swapped for a link would send the next
// step elsewhere.
Loi vanLa(const BuocBaoVe& buoc, const std::string& thuMuc, const DanhTinh& la) {
  KetQua<DanhTinh> thay = buoc.danhTinhThuMuc(thuMuc);
  if (thay.loi) return thay.loi;
  return kiemDanhTinh(thay.giaTri, la, thuMuc);
}

}  // namespace

Loi kiemDanhTinh(const DanhTinh& thay, const DanhTinh& la, const std::string& duongDan) {
  if (thay == la) return Loi();
  return Loi(duongDan + " da bi thay trong luc bao ve");
}

bool laFileThuong(const MucBaoVe& m) { return !m.laThuMuc && !m.laLienKet; }

Loi baoVeThuMucVoi(MoiTruong& mt, const std::string& thuMuc, const BuocBaoVe& buoc) {
  if (Loi loi = buoc.tao(thuMuc)) return boc(loi);
  KetQua<DanhTinh> goc = buoc.datChu(thuMuc);
  if (goc.loi) return boc(goc.loi);
  if (Loi loi = buoc.datDanhSach(thuMuc, goc.giaTri)) return boc(loi);
  if (Loi loi = vanLa(buoc, thuMuc, goc.giaTri)) return boc(loi);
  // A list of folders still to enter rather than recursion: the tree inside
  // may have been made by anyone, as deep as they liked.
  struct ThuMucCho {
    std::string duongDan;
    DanhTinh la;
  };
  std::vector<ThuMucCho> conLai{{thuMuc, goc.giaTri}};
  while (!conLai.empty()) {
    ThuMucCho hienTai = conLai.back();
    conLai.pop_back();
    KetQua<std::vector<MucBaoVe>> ds = buoc.lietKe(hienTai.duongDan, hienTai.la);
    if (ds.loi) return boc(ds.loi);
    for (const MucBaoVe& m : ds.giaTri) {
      if (Loi loi = vanLa(buoc, hienTai.duongDan, hienTai.la)) return boc(loi);
      std::string duongDan = noiDuongDan(hienTai.duongDan, m.ten);
      KetQua<DaLam> kq = buoc.choKeThua(duongDan, m);
      if (kq.loi) return boc(kq.loi);
      if (kq.giaTri == DaLam::DaMat) continue;
      if (kq.giaTri == DaLam::DeNguyen) {
        mt.ghiNhatKy({"Bao ve thu muc du lieu: bo qua", duongDan + ",", "file co nhieu ten"});
        continue;
      }
      if (m.laThuMuc && !m.laLienKet) conLai.push_back({duongDan, m.danhTinh});
    }
  }
  return Loi();
}

Loi baoVeThuMuc(MoiTruong& mt, const std::string& thuMuc) {
  return baoVeThuMucVoi(mt, thuMuc, buocBaoVeThat());
}

}  // namespace platform
