#include "platform/bao_ve_thu_muc.h"

#include "platform/paths.h"

namespace platform {
namespace {

Loi boc(const Loi& loi) { return loi.boc("khong bao ve duoc thu muc du lieu"); }

}  // namespace

Loi baoVeThuMucVoi(const std::string& thuMuc, const BuocBaoVe& buoc) {
  if (Loi loi = buoc.tao(thuMuc)) return boc(loi);
  if (Loi loi = buoc.datChu(thuMuc)) return boc(loi);
  if (Loi loi = buoc.datDanhSach(thuMuc)) return boc(loi);
  // A list of folders still to enter rather than recursion: the tree inside
  // may have been made by anyone, as deep as they liked.
  std::vector<std::string> conLai{thuMuc};
  while (!conLai.empty()) {
    std::string hienTai = conLai.back();
    conLai.pop_back();
    KetQua<std::vector<MucThuMuc>> ds = buoc.lietKe(hienTai);
    if (ds.loi) return boc(ds.loi);
    for (const MucThuMuc& m : ds.giaTri) {
      std::string duongDan = noiDuongDan(hienTai, m.ten);
      if (Loi loi = buoc.choKeThua(duongDan)) return boc(loi);
      if (m.laThuMuc && !m.laLienKet) conLai.push_back(duongDan);
    }
  }
  return Loi();
}

Loi baoVeThuMuc(const std::string& thuMuc) { return baoVeThuMucVoi(thuMuc, buocBaoVeThat()); }

}  // namespace platform
