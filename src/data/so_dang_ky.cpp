#include "data/so_dang_ky.h"

#include <algorithm>
#include <utility>

#include "data/khoi_tao.h"
#include "data/kiem_tra_cau_hinh.h"
#include "data/mat_ma.h"
#include "data/may_khach.h"
#include "platform/chot_file.h"
#include "platform/paths.h"

namespace {

// True when the identity changes with every save by another process: its
// write time has a clock finer than a millisecond (a file system that keeps
// whole seconds or milliseconds could give two saves one time) and lies
// before now (a time not yet past on this clock may be given again). Saves
// replace the file by rename, so they give another file as well.
bool laDanhTinhChac(const platform::DanhTinhFile& dt, int64_t bayGio) {
  constexpr int64_t kMotMiliGiay = 1000000;
  return dt.tonTai && dt.suaNano % kMotMiliGiay != 0 && dt.suaNano < bayGio;
}

// "rededo.json.<process id>.<n>.tmp", the name of a save's own temporary
// file (MoiTruong::tenTamRieng), and no other.
bool laTamCuaLuu(const std::string& ten) {
  const std::string dau = "rededo.json.", duoi = ".tmp";
  if (ten.size() <= dau.size() + duoi.size() || ten.rfind(dau, 0) != 0 ||
      ten.compare(ten.size() - duoi.size(), duoi.size(), duoi) != 0) {
    return false;
  }
  const std::string giua = ten.substr(dau.size(), ten.size() - dau.size() - duoi.size());
  const size_t cham = giua.find('.');
  if (cham == 0 || cham == std::string::npos || cham + 1 == giua.size()) return false;
  for (size_t i = 0; i < giua.size(); ++i) {
    if (i != cham && (giua[i] < '0' || giua[i] > '9')) return false;
  }
  return true;
}

// The record that bytes of rededo.json hold, checked as every load checks it.
Loi giaiMaVaKiem(const std::string& bytes, CauHinh& ra) {
  if (Loi loi = giaiMaCauHinh(bytes, ra)) return loi.boc("doc cau hinh loi");
  if (Loi loi = kiemTraCauHinh(ra)) return loi.boc("doc cau hinh loi");
  return Loi();
}

}  // namespace

SoDangKy::SoDangKy(platform::MoiTruong& mt, std::string thuMuc)
    : mt_(mt), thuMuc_(std::move(thuMuc)), epFile_(platform::noiDuongDan(thuMuc_, "rededo.json")) {}

// Temporary files of saves that a process ended mid-write (kill, power loss)
// left behind, each a whole copy of the private keys. Only under the save
// lock, which every save holds while its file is written.
void SoDangKy::xoaTamBoLai() {
  KetQua<platform::ChotFile> chot = chotLuu();
  if (chot.loi) return;
  KetQua<std::vector<platform::MucThuMuc>> muc = mt_.lietKeThuMuc(thuMuc_);
  for (const platform::MucThuMuc& m : muc.giaTri) {
    if (!m.laThuMuc && !m.laLienKet && laTamCuaLuu(m.ten)) {
      (void)mt_.xoaFile(platform::noiDuongDan(thuMuc_, m.ten));
    }
  }
}

Loi SoDangKy::napCauHinh() { return nap(true); }

Loi SoDangKy::napCauHinhCoSan() { return nap(false); }

Loi SoDangKy::nap(bool lanDau) {
  // Taken before the read: a save in between then reads as another version.
  KetQua<platform::DanhTinhFile> dt = mt_.danhTinhFile(epFile_);
  KetQua<platform::NoiDungFile> docFile = mt_.docFile(epFile_);
  // A file that exists but cannot be read is reported, never replaced.
  if (docFile.loi) return docFile.loi.boc("doc cau hinh loi");
  if (!docFile.giaTri.tonTai && lanDau) return khoiTaoLanDau(*this);
  if (!docFile.giaTri.tonTai) {
    Loi thieu = mt_.thongTin(epFile_).loi;
    return thieu ? thieu : Loi("khong co " + epFile_);
  }
  CauHinh moi;
  if (Loi loi = giaiMaVaKiem(docFile.giaTri.bytes, moi)) return loi;
  // Copied once more now that the parser's tree is gone: the decoded texts
  // lie scattered between its freed blocks, and would keep each of their
  // pages held for as long as the record lives (megabytes at ten thousand
  // clients). The copy's lie together.
  CauHinh gon = moi;
  moi = CauHinh();
  {
    std::lock_guard<std::mutex> giu(mu_);
    daDoi();
    giaoMangCuKhongKhoa();
    ch_ = std::move(gon);
    ghiNhanBanMinhKhongKhoa(dt, [&] { return docFile.giaTri.bytes; });
  }
  xoaTamBoLai();
  return Loi();
}

CauHinh SoDangKy::banSao() const {
  std::lock_guard<std::mutex> giu(mu_);
  return ch_;
}

KetQua<platform::ChotFile> SoDangKy::chotLuu() const {
  return platform::ChotFile::lay(platform::noiDuongDan(thuMuc_, kFileChotLuu));
}

Loi SoDangKy::thayDoi(const std::function<Loi(CauHinh&)>& sua) {
  KetQua<platform::ChotFile> chot = chotLuu();
  if (chot.loi) return chot.loi;
  std::lock_guard<std::mutex> giu(mu_);
  // The copy's list has room for one more client (an assignment keeps the
  // room it fits in), so that an add does not move the whole list again.
  CauHinh ban;
  ban.Peers.reserve(ch_.Peers.size() + 1);
  ban = ch_;
  nhanTaiKhoanKhongKhoa(ban);
  return suaVaLuuKhongKhoa(ban, sua);
}

Loi SoDangKy::suaVaLuuKhongKhoa(CauHinh& ban, const std::function<Loi(CauHinh&)>& sua) {
  if (Loi loi = sua(ban)) return loi;
  if (Loi loi = luuCauHinhKhongKhoa(ban)) return loi;
  daDoi();
  giaoMangCuKhongKhoa();
  ch_ = std::move(ban);
  return Loi();
}

Loi SoDangKy::thayDoiMot(
    const std::function<Loi(const CauHinh&, size_t& viTri, MayKhach& moi)>& sua) {
  KetQua<platform::ChotFile> chot = chotLuu();
  if (chot.loi) return chot.loi;
  std::lock_guard<std::mutex> giu(mu_);
  // Only the credentials change here: the file holds them already.
  nhanTaiKhoanKhongKhoa(ch_);
  size_t viTri = ch_.Peers.size();
  MayKhach moi;
  if (Loi loi = sua(ch_, viTri, moi)) return loi;
  viTri = std::min(viTri, ch_.Peers.size());
  const MotMayKhach mot{viTri, &moi};
  if (Loi loi = luuCauHinhKhongKhoa(ch_, &mot)) return loi;
  daDoi();
  tachMangKhongKhoa();
  if (viTri == ch_.Peers.size()) {
    ch_.Peers.push_back(std::move(moi));
    ch_.PeersNull = false;
  } else {
    ch_.Peers[viTri] = std::move(moi);
  }
  return Loi();
}

Loi SoDangKy::thayDoiTheoFile(const std::function<Loi(CauHinh&)>& sua) {
  KetQua<platform::ChotFile> chot = chotLuu();
  if (chot.loi) return chot.loi;
  std::lock_guard<std::mutex> giu(mu_);
  KetQua<platform::NoiDungFile> docFile = mt_.docFile(epFile_);
  if (docFile.loi) return docFile.loi.boc("doc cau hinh loi");
  if (!docFile.giaTri.tonTai) return Loi("doc cau hinh loi: khong thay " + epFile_);
  CauHinh ban;
  if (Loi loi = giaiMaVaKiem(docFile.giaTri.bytes, ban)) return loi;
  return suaVaLuuKhongKhoa(ban, sua);
}

Loi SoDangKy::taoLanDau(const std::function<Loi(CauHinh&)>& tao, bool& daTao) {
  daTao = false;
  {
    KetQua<platform::ChotFile> chot = chotLuu();
    if (chot.loi) return chot.loi;
    std::lock_guard<std::mutex> giu(mu_);
    KetQua<platform::NoiDungFile> co = mt_.docFile(epFile_);
    if (co.loi) return co.loi.boc("doc cau hinh loi");
    if (!co.giaTri.tonTai) {
      CauHinh ban;
      if (Loi loi = suaVaLuuKhongKhoa(ban, tao)) return loi;
      daTao = true;
      return Loi();
    }
  }
  // Another process made it meanwhile: the record is its file.
  return napCauHinh();
}

std::shared_ptr<const DanhSachChung> SoDangKy::danhSachChung() const {
  std::shared_ptr<const void> giuMang;
  const MayKhach* dau;
  size_t n;
  uint64_t theHe;
  {
    std::lock_guard<std::mutex> giu(mu_);
    if (dsChung_) return dsChung_;
    if (!oGiu_) oGiu_ = std::make_shared<std::vector<MayKhach>>();
    giuMang = oGiu_;
    dau = ch_.Peers.data();
    n = ch_.Peers.size();
    theHe = theHe_;
  }
  // Sorted and folded without the lock: the array is never changed, and a
  // change that replaces it meanwhile hands it to giuMang. Kept only when no
  // change came meanwhile.
  auto ds = std::make_shared<const DanhSachChung>(dau, n, std::move(giuMang));
  std::lock_guard<std::mutex> giu(mu_);
  if (theHe == theHe_ && !dsChung_) dsChung_ = ds;
  return ds;
}

Loi SoDangKy::luuCauHinhKhongKhoa(const CauHinh& ch, const MotMayKhach* mot) {
  // A name of this save's own: the console's dat-lai-mat-khau saves beside
  // the running service, and two writers of one temporary file could put
  // a mix of both in place.
  const std::string tam = mt_.tenTamRieng(epFile_);
  // Written as it is encoded (megabytes at ten thousand clients, never held
  // whole), and flushed before the rename, so the file on disk is always
  // one whole version.
  Loi loi = mt_.ghiFileTheoPhan(
      tam, 0600, true, [&](const platform::GhiPhan& ghi) { return vietCauHinh(ch, mot, ghi); });
  KetQua<platform::DanhTinhFile> truoc = mt_.danhTinhFile(tam);
  if (!loi) loi = mt_.doiTen(tam, epFile_);
  if (loi) {
    (void)mt_.xoaFile(tam);
    return loi;
  }
  // The identity under the name is ours only if it is the file just renamed
  // (the rename itself may change the status time): another process's file
  // renamed in meanwhile is another file, as ours still existed.
  KetQua<platform::DanhTinhFile> sau = mt_.danhTinhFile(epFile_);
  const bool laCuaMinh =
      !truoc.loi && !sau.loi && truoc.giaTri.tonTai && sau.giaTri.tonTai &&
      truoc.giaTri.thietBi == sau.giaTri.thietBi && truoc.giaTri.soFile == sau.giaTri.soFile &&
      truoc.giaTri.kichThuoc == sau.giaTri.kichThuoc && truoc.giaTri.suaNano == sau.giaTri.suaNano;
  if (!laCuaMinh) sau.loi = Loi("khong chac");
  // The bytes are made again only when the identity is in doubt: under the
  // lock the record is as it was saved, so they are the same.
  ghiNhanBanMinhKhongKhoa(sau, [&] { return maHoaCauHinh(ch, mot).giaTri; });
  return Loi();
}

bool SoDangKy::dongBoTaiKhoan() {
  std::lock_guard<std::mutex> giu(mu_);
  return nhanTaiKhoanKhongKhoa(ch_);
}

void SoDangKy::ghiNhanBanMinhKhongKhoa(const KetQua<platform::DanhTinhFile>& dt,
                                       const std::function<std::string()>& layBytes) {
  if (!dt.loi && laDanhTinhChac(dt.giaTri, mt_.unixNanoBayGio())) {
    danhTinh_ = dt.giaTri;
    dauVet_.clear();
  } else {
    danhTinh_.reset();
    dauVet_ = sha256(layBytes());
  }
}

bool SoDangKy::nhanTaiKhoanKhongKhoa(CauHinh& ch) {
  KetQua<platform::DanhTinhFile> dt = mt_.danhTinhFile(epFile_);
  if (!dt.loi && danhTinh_ && dt.giaTri == *danhTinh_ &&
      laDanhTinhChac(dt.giaTri, mt_.unixNanoBayGio())) {
    return false;  // our own version, not read
  }
  KetQua<platform::NoiDungFile> docFile = mt_.docFile(epFile_);
  if (docFile.loi || !docFile.giaTri.tonTai) return false;
  if (!danhTinh_ && sha256(docFile.giaTri.bytes) == dauVet_) return false;  // our own version
  ghiNhanBanMinhKhongKhoa(dt, [&] { return docFile.giaTri.bytes; });
  CauHinh tep;
  if (giaiMaVaKiem(docFile.giaTri.bytes, tep)) return false;
  if (tep.AdminUser == ch.AdminUser && tep.AdminSalt == ch.AdminSalt &&
      tep.AdminHash == ch.AdminHash && tep.AdminTotp == ch.AdminTotp &&
      tep.AdminMaDuPhong == ch.AdminMaDuPhong) {
    return false;
  }
  ch.AdminUser = std::move(tep.AdminUser);
  ch.AdminSalt = std::move(tep.AdminSalt);
  ch.AdminHash = std::move(tep.AdminHash);
  ch.AdminTotp = std::move(tep.AdminTotp);
  ch.AdminMaDuPhong = std::move(tep.AdminMaDuPhong);
  return true;
}
