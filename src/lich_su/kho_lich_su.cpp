// Opening the history, its recovery from a damaged file, and the figures
// answered from memory.
#include "lich_su/kho_lich_su.h"

#include <cstdio>

#include "data/bo_dau.h"
#include "data/lich_dia_phuong.h"
#include "lich_su/dung_thang.h"
#include "lich_su/luoc_do.h"
#include "platform/paths.h"

namespace lich_su {

namespace {

// Days kept in memory for this month's totals: a month and a little more.
// Traffic per client id since ?1, from the daily rows.
constexpr const char* kTongTu =
    "SELECT may.id, SUM(ngay.nhan), SUM(ngay.gui) FROM ngay JOIN may ON may.so = ngay.may "
    "WHERE ngay.ngay >= ?1 GROUP BY ngay.may";

// Integer division drops the fraction, so 1999999999 ns gives 1.
int64_t giayBayGio(platform::MoiTruong& mt) { return mt.unixNanoBayGio() / 1000000000; }

// The stamp is local time with fixed-width fields and no colons, so it can stand in a file name: 7
// March 2025, 09:05:02 gives 20250307-090502.
std::string dauThoiGian(platform::MoiTruong& mt) {
  platform::GioDiaPhuong g = mt.bayGio();
  char s[32];
  std::snprintf(s, sizeof s, "%04d%02d%02d-%02d%02d%02d", g.nam, g.thang, g.ngay, g.gio, g.phut,
                g.giay);
  return s;
}

// Any error from thongTin counts as absence, not only a missing file.
bool coFile(platform::MoiTruong& mt, const std::string& duongDan) {
  return !mt.thongTin(duongDan).loi;
}

// Cuts after the last slash of either kind; a path without one comes back whole.
std::string tenTrongThuMuc(const std::string& duongDan) {
  size_t cat = duongDan.find_last_of("/\\");
  return cat == std::string::npos ? duongDan : duongDan.substr(cat + 1);
}

}  // namespace

std::string noiDiemCuoi(const std::vector<std::string>& ds) {
  std::string s;
  for (const std::string& d : ds) {
    if (!s.empty()) s += '\n';
    s += d;
  }
  return s;
}

// The inverse of noiDiemCuoi: "a\nb" gives a and b. Empty text gives no entries, and a final
// newline adds no empty one, because the loop ends once dau reaches the size.
std::vector<std::string> tachDiemCuoi(const std::string& s) {
  std::vector<std::string> ra;
  size_t dau = 0;
  while (dau < s.size()) {
    size_t het = s.find('\n', dau);
    if (het == std::string::npos) het = s.size();
    ra.push_back(s.substr(dau, het - dau));
    dau = het + 1;
  }
  return ra;
}

// muNho_ is not taken here: moKhongKhoa and datCanhBao lock it themselves, and a std::mutex must
// not be locked twice by one thread.
KhoLichSu::KhoLichSu(platform::MoiTruong& mt, const std::string& thuMuc)
    : mt_(mt), duongDan_(platform::noiDuongDan(thuMuc, kFileLichSu)) {
  std::lock_guard<std::mutex> g(muGhi_);
  std::lock_guard<std::mutex> d(muDoc_);
  if (Loi loi = moKhongKhoa()) xuLyLoiMoKhongKhoa(loi);
}

KhoLichSu::~KhoLichSu() {
  std::lock_guard<std::mutex> g(muGhi_);
  std::lock_guard<std::mutex> d(muDoc_);
  dongKhongKhoa();
}

bool KhoLichSu::dangGhi() {
  std::lock_guard<std::mutex> g(muGhi_);
  return ghi_ != nullptr;
}

// Null connections are what the other methods test for: ghiSuKien then drops the event and
// tongTuCoSoDuLieu answers with an empty map.
void KhoLichSu::dongKhongKhoa() {
  doc_.reset();
  ghi_.reset();
  cacMay_.clear();
}

// Everything is built in locals and handed to the members only at the end, so an early return
// leaves the members as they were and closes the new connections through their unique_ptr.
Loi KhoLichSu::moKhongKhoa() {
  KetQua<std::unique_ptr<KetNoi>> g = KetNoi::mo(duongDan_);
  if (g.loi) return g.loi;
  // Runs before the reader is opened, so the reader meets a checked file with its tables in place
  // and in WAL mode, where reading goes on while the writer's transaction is open.
  if (Loi loi = chuanBiLuocDo(*g.giaTri)) return loi;
  KetQua<std::unique_ptr<KetNoi>> d = KetNoi::mo(duongDan_);
  if (d.loi) return d.loi;

  // The writer's view of every client, with its open session.
  std::map<std::string, MayGhi> cacMay;
  // Sessions name their client by row number while the map is keyed by client id; this leads from
  // one to the other.
  std::map<int64_t, std::string> idCua;
  {
    KetQua<CauLenh> cl =
        g.giaTri->chuanBi("SELECT so, id, ten, da_xoa, nhan_cuoi, gui_cuoi, thay_cuoi FROM may");
    if (cl.loi) return cl.loi;
    for (;;) {
      KetQua<bool> co = cl.giaTri.buoc();
      if (co.loi) return co.loi;
      if (!co.giaTri) break;
      MayGhi m;
      m.so = cl.giaTri.soNguyen(0);
      m.ten = cl.giaTri.chu(2);
      m.daXoa = cl.giaTri.soNguyen(3) != 0;
      // Both columns may be NULL, which is different from a stored counter of 0, so the flag is
      // kept beside the values.
      m.coBoDem = !cl.giaTri.laRong(4) && !cl.giaTri.laRong(5);
      m.nhanCuoi = cl.giaTri.soNguyen(4);
      m.guiCuoi = cl.giaTri.soNguyen(5);
      m.thayCuoi = cl.giaTri.soNguyen(6);
      idCua[m.so] = cl.giaTri.chu(1);
      cacMay[cl.giaTri.chu(1)] = m;
    }
  }
  {
    KetQua<CauLenh> cl = g.giaTri->chuanBi(
        "SELECT so, may, bat_dau, ket_thuc, diem_cuoi, nhan, gui FROM phien WHERE dang_mo = 1");
    if (cl.loi) return cl.loi;
    for (;;) {
      KetQua<bool> co = cl.giaTri.buoc();
      if (co.loi) return co.loi;
      if (!co.giaTri) break;
      auto id = idCua.find(cl.giaTri.soNguyen(1));
      if (id == idCua.end()) continue;
      PhienMo p;
      p.so = cl.giaTri.soNguyen(0);
      p.batDau = cl.giaTri.soNguyen(2);
      p.batTayCuoi = cl.giaTri.soNguyen(3);
      p.diemCuoi = tachDiemCuoi(cl.giaTri.chu(4));
      p.luuLuong = {cl.giaTri.soNguyen(5), cl.giaTri.soNguyen(6)};
      // A client holds one open session in memory; should several rows be marked open, the last
      // one read stands.
      cacMay[id->second].phien = p;
    }
  }
  // This month's traffic per client.
  const int64_t dauThang = dauThangCua(giayBayGio(mt_));
  SoLieuNho::BangThang thang;
  {
    KetQua<CauLenh> cl = g.giaTri->chuanBi(kTongTu);
    if (cl.loi) return cl.loi;
    cl.giaTri.gan(1, dauThang);
    for (;;) {
      KetQua<bool> co = cl.giaTri.buoc();
      if (co.loi) return co.loi;
      if (!co.giaTri) break;
      thang[cl.giaTri.chu(0)] = {cl.giaTri.soNguyen(1), cl.giaTri.soNguyen(2)};
    }
  }
  SoLieuNho::BangThay thay;
  // A time of 0 means never seen, and such clients are left out of the map.
  for (const auto& [id, m] : cacMay) {
    if (m.thayCuoi > 0) thay[id] = m.thayCuoi;
  }

  // Nothing can return an error from here on, so the connections and the views made from them
  // change together.
  ghi_ = std::move(g.giaTri);
  doc_ = std::move(d.giaTri);
  cacMay_ = std::move(cacMay);
  laoHoaCuoi_ = 0;
  std::lock_guard<std::mutex> n(muNho_);
  nho_.nap(std::move(thay), dauThang, std::move(thang));
  return {};
}

KetQua<std::string> KhoLichSu::chuyenSangBenKhongKhoa() {
  std::string ten = duongDan_ + ".hong-" + dauThoiGian(mt_);
  // A name already taken gets a counter: the second file moved within one second ends in -2, the
  // next in -3.
  for (int i = 2; coFile(mt_, ten); ++i) {
    ten = duongDan_ + ".hong-" + dauThoiGian(mt_) + "-" + std::to_string(i);
  }
  // The database goes first: if it cannot be renamed, its -wal and -shm have not been separated
  // from it.
  if (Loi loi = mt_.doiTen(duongDan_, ten)) return {"", loi};
  // SQLite finds these by the database's name plus the suffix. The -wal may hold commits not yet
  // in the main file, so it takes the same new name; a failure here is logged and does not stop
  // the move.
  for (const char* duoi : {"-wal", "-shm"}) {
    if (coFile(mt_, duongDan_ + duoi)) {
      if (Loi loi = mt_.doiTen(duongDan_ + duoi, ten + duoi)) {
        mt_.ghiNhatKy({"Lich su:", loi.text()});
      }
    }
  }
  return {ten, {}};
}

void KhoLichSu::xuLyLoiMoKhongKhoa(const Loi& loi) {
  mt_.ghiNhatKy({"Lich su: khong mo duoc", duongDan_ + ":", loi.text()});
  // Must come before the rename: Windows generally refuses to rename a file that is still open.
  dongKhongKhoa();
  bool coFileCu = coFile(mt_, duongDan_);
  // Only a file that is damaged, unreadable or of a newer program is moved
  // aside; a busy or full disk is no reason to give up a good history.
  bool hong =
      laFileHong(loi) || loi.text().find("ban moi hon") != std::string::npos || laKhongMoDuoc(loi);
  // The newer-version case is recognised by the words "ban moi hon" in the error of chuanBiLuocDo,
  // so that text and this test must change together.
  if (!coFileCu || !hong) {
    datCanhBao("Không mở được lịch sử lưu lượng (" + loi.text() +
               "): chương trình chạy không có lịch sử.");
    return;
  }
  KetQua<std::string> ben = chuyenSangBenKhongKhoa();
  if (ben.loi) {
    mt_.ghiNhatKy({"Lich su: khong chuyen duoc file hong:", ben.loi.text()});
    datCanhBao("Lịch sử lưu lượng bị hỏng (" + loi.text() +
               ") và không chuyển sang bên được: chương trình chạy không có lịch sử.");
    return;
  }
  mt_.ghiNhatKy({"Lich su: da chuyen file hong sang", ben.giaTri + ", bat dau lich su moi"});
  // Tried once and not through this method again, so a folder where no database can be opened does
  // not lead to endless renaming.
  if (Loi lai = moKhongKhoa()) {
    mt_.ghiNhatKy({"Lich su: khong mo duoc lich su moi:", lai.text()});
    dongKhongKhoa();
    datCanhBao("Lịch sử lưu lượng bị hỏng và không tạo được lịch sử mới (" + lai.text() +
               "): chương trình chạy không có lịch sử.");
    return;
  }
  datCanhBao("Lịch sử lưu lượng bị hỏng (" + loi.text() + "): đã chuyển sang " +
             tenTrongThuMuc(ben.giaTri) + " và bắt đầu lịch sử mới.");
}

// Takes muNho_ itself, so the caller may hold muGhi_ and muDoc_ but not muNho_.
void KhoLichSu::datCanhBao(const std::string& s) {
  std::lock_guard<std::mutex> n(muNho_);
  canhBao_ = s;
}

std::string KhoLichSu::canhBao() {
  std::lock_guard<std::mutex> n(muNho_);
  return canhBao_;
}

int64_t KhoLichSu::dauThangCua(int64_t t) { return thangChua(t, lechMuiGioMay(mt_)).dau; }

std::map<std::string, LuuLuong> KhoLichSu::tongTuDauThang(int64_t tu) {
  const bool laDauThang = dauThangCua(tu) == tu;
  {
    std::lock_guard<std::mutex> n(muNho_);
    // The block ends before the database is read: tongTuCoSoDuLieu takes muDoc_, which comes
    // before muNho_ in the lock order, and holding both the wrong way round could deadlock.
    if (auto ra = nho_.tongTu(tu, laDauThang)) return std::move(*ra);
  }
  return tongTuCoSoDuLieu(tu);
}

std::map<std::string, LuuLuong> KhoLichSu::tongTuCoSoDuLieu(int64_t tu) {
  std::map<std::string, LuuLuong> ra;
  std::lock_guard<std::mutex> d(muDoc_);
  if (!doc_) return ra;
  KetQua<CauLenh> cl = doc_->chuanBi(kTongTu);
  Loi loi = cl.loi;
  if (!loi) cl.giaTri.gan(1, tu);
  while (!loi) {
    KetQua<bool> co = cl.giaTri.buoc();
    loi = co.loi;
    if (loi || !co.giaTri) break;
    LuuLuong ll{cl.giaTri.soNguyen(1), cl.giaTri.soNguyen(2)};
    // Clients whose rows add up to zero both ways are left out, as tongTuDauThang promises.
    if (ll.nhan != 0 || ll.gui != 0) ra[cl.giaTri.chu(0)] = ll;
  }
  if (loi) mt_.ghiNhatKy({"Lich su: khong doc duoc luu luong thang:", loi.text()});
  return ra;
}

std::map<std::string, int64_t> KhoLichSu::lanCuoiThay() {
  std::lock_guard<std::mutex> n(muNho_);
  return *nho_.thay();
}

std::shared_ptr<const SoLieuBang> KhoLichSu::soLieuBang(int64_t tu) {
  const bool laDauThang = dauThangCua(tu) == tu;
  auto moi = std::make_shared<SoLieuBang>();
  {
    std::lock_guard<std::mutex> n(muNho_);
    // A result already built for this month is handed out again as the same object, so repeated
    // loads cost one lock and a pointer copy.
    if (auto giu = nho_.soLieuGiu(tu)) return giu;
    moi->lanCuoi = nho_.thay();
    moi->thang = nho_.thangChung(tu, laDauThang);
    if (moi->thang) {
      // From here moi is shared with other callers and must not be changed.
      nho_.giuSoLieu(tu, moi);
      return moi;
    }
  }
  // Not this month's: read, and not kept.
  moi->thang = std::make_shared<const std::map<std::string, LuuLuong>>(tongTuCoSoDuLieu(tu));
  return moi;
}

// Shares the writer connection with the samples, so it waits while a sample's transaction holds
// muGhi_.
void KhoLichSu::ghiSuKien(const SuKien& sk) {
  std::lock_guard<std::mutex> g(muGhi_);
  if (!ghi_) return;
  KetQua<CauLenh> cl = ghi_->chuanBi(
      "INSERT INTO su_kien(thoi_diem, dia_chi, tai_khoan, viec, ten_may, id_may, ket_qua, loi, "
      "chu_gap) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
  Loi loi = cl.loi;
  if (!loi) {
    // The newlines keep neighbouring fields apart: without them "an" followed by "ha" would also
    // match a search for "nh".
    std::string chuGap = boDau(sk.taiKhoan + "\n" + sk.diaChi + "\n" + sk.viec + "\n" + sk.tenMay +
                               "\n" + sk.idMay + "\n" + sk.ketQua);
    cl.giaTri.gan(1, sk.thoiDiem)
        .gan(2, sk.diaChi)
        .gan(3, sk.taiKhoan)
        .gan(4, sk.viec)
        .gan(5, sk.tenMay)
        .gan(6, sk.idMay)
        .gan(7, sk.ketQua)
        .gan(8, int64_t{sk.loi})
        .gan(9, chuGap);
    loi = cl.giaTri.chay();
  }
  if (loi) mt_.ghiNhatKy({"Lich su: khong ghi duoc su kien:", loi.text()});
}

}  // namespace lich_su
