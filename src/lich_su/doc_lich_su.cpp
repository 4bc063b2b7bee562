// The reads of the history pages, on the reader connection.
#include "data/bo_dau.h"
#include "lich_su/kho_lich_su.h"
#include "lich_su/ngay_dia_phuong.h"

namespace lich_su {

namespace {

const Loi kLoiTat("lich su dang tat");

// s with LIKE's wildcards and the escape character itself escaped by '\'.
std::string thoatLike(const std::string& s) {
  // The escape character must be escaped too, or a typed backslash would change the meaning of
  // what follows it. 5%_a becomes 5\%\_a.
  std::string ra;
  for (char c : s) {
    if (c == '%' || c == '_' || c == '\\') ra += '\\';
    ra += c;
  }
  return ra;
}

}  // namespace

// The caller holds muDoc_ and has found doc_ set. An unknown id gives nullopt without an error, so
// callers can tell it from a failed read.
KetQua<std::optional<int64_t>> KhoLichSu::soCuaKhongKhoa(const std::string& id) {
  KetQua<CauLenh> cl = doc_->chuanBi("SELECT so FROM may WHERE id = ?");
  if (cl.loi) return {std::nullopt, cl.loi};
  cl.giaTri.gan(1, id);
  KetQua<bool> co = cl.giaTri.buoc();
  if (co.loi || !co.giaTri) return {std::nullopt, co.loi};
  return {cl.giaTri.soNguyen(0), {}};
}

// One bar per moc[i] .. moc[i + 1]; rows are keyed by their column value,
// which is the bound's value divided by chia.
KetQua<std::vector<CotLuuLuong>> KhoLichSu::cotKhongKhoa(const char* sql, const std::string& id,
                                                         const std::vector<int64_t>& moc,
                                                         int64_t chia) {
  // Runs under the caller's muDoc_. sql must return the key, nhan and gui in ascending key order,
  // taking the client's number and the two bounds as parameters.
  std::vector<CotLuuLuong> ra;
  if (moc.size() < 2) return {ra, {}};
  // The bars exist before the client is looked up, so an unknown client, or a period without rows,
  // gives zeros rather than missing bars.
  for (size_t i = 0; i + 1 < moc.size(); ++i) ra.push_back({moc[i], {}});
  KetQua<std::optional<int64_t>> so = soCuaKhongKhoa(id);
  if (so.loi || !so.giaTri) return {ra, so.loi};
  KetQua<CauLenh> cl = doc_->chuanBi(sql);
  if (cl.loi) return {{}, cl.loi};
  cl.giaTri.gan(1, *so.giaTri).gan(2, moc.front() / chia).gan(3, moc.back() / chia);
  // i only moves forward, which is why the rows must come sorted. With moc 7200, 10800, 14400 and
  // chia 3600, the row keyed 3 has luc 10800 and moves i to bar 1.
  size_t i = 0;
  for (;;) {
    KetQua<bool> co = cl.giaTri.buoc();
    if (co.loi) return {{}, co.loi};
    if (!co.giaTri) break;
    int64_t luc = cl.giaTri.soNguyen(0) * chia;
    while (i + 1 < ra.size() && moc[i + 1] <= luc) ++i;
    // The division rounds down, so a first bound inside an hour also selects that hour's row: 9000
    // / 3600 is 2, whose luc 7200 lies before the first bar.
    if (luc < moc[i]) continue;
    // Added, not assigned: more than one row may fall between two bounds.
    ra[i].luuLuong.nhan += cl.giaTri.soNguyen(1);
    ra[i].luuLuong.gui += cl.giaTri.soNguyen(2);
  }
  return {ra, {}};
}

KetQua<std::vector<CotLuuLuong>> KhoLichSu::theoGio(const std::string& id, int64_t tu,
                                                    int64_t den) {
  // From 7200 to 14400 the bounds are 7200, 10800 and 14400, giving two bars. When tu is not
  // before den only den is pushed, and the result is an empty list.
  std::vector<int64_t> moc;
  for (int64_t h = tu; h < den; h += 3600) moc.push_back(h);
  moc.push_back(den);
  // doc_ is tested under the lock because the write side calls dongKhongKhoa under the same mutex
  // when it finds the file damaged.
  std::lock_guard<std::mutex> d(muDoc_);
  if (!doc_) return {{}, kLoiTat};
  return cotKhongKhoa(
      "SELECT gio, nhan, gui FROM gio WHERE may = ? AND gio >= ? AND gio < ? "
      "ORDER BY gio",
      id, moc, 3600);
}

KetQua<std::vector<CotLuuLuong>> KhoLichSu::theoNgay(const std::string& id, int64_t tu,
                                                     int64_t den) {
  // Steps by dauNgaySau rather than by 86400 seconds, since a local day can be shorter or longer
  // when the clocks change.
  std::vector<int64_t> moc;
  for (int64_t n = tu; n < den; n = dauNgaySau(mt_, n)) moc.push_back(n);
  moc.push_back(den);
  std::lock_guard<std::mutex> d(muDoc_);
  if (!doc_) return {{}, kLoiTat};
  // The ngay column holds the day's start in seconds, so chia is 1, while gio holds whole hours.
  return cotKhongKhoa(
      "SELECT ngay, nhan, gui FROM ngay WHERE may = ? AND ngay >= ? AND ngay < ? "
      "ORDER BY ngay",
      id, moc, 1);
}

KetQua<LuuLuong> KhoLichSu::tongKhoang(const std::string& id, int64_t tu, int64_t den) {
  std::lock_guard<std::mutex> d(muDoc_);
  if (!doc_) return {{}, kLoiTat};
  // A day counts whole when its start lies in the range. The sum over no rows is null, so coalesce
  // makes an unknown client read as zero traffic.
  KetQua<CauLenh> cl = doc_->chuanBi(
      "SELECT coalesce(sum(ngay.nhan), 0), coalesce(sum(ngay.gui), 0) FROM ngay JOIN may ON may.so "
      "= ngay.may "
      "WHERE may.id = ? AND ngay.ngay >= ? AND ngay.ngay < ?");
  if (cl.loi) return {{}, cl.loi};
  cl.giaTri.gan(1, id).gan(2, tu).gan(3, den);
  KetQua<bool> co = cl.giaTri.buoc();
  if (co.loi || !co.giaTri) return {{}, co.loi};
  return {{cl.giaTri.soNguyen(0), cl.giaTri.soNguyen(1)}, {}};
}

KetQua<std::vector<PhienKetNoi>> KhoLichSu::phienGanNhat(const std::string& id, size_t soToiDa) {
  std::lock_guard<std::mutex> d(muDoc_);
  if (!doc_) return {{}, kLoiTat};
  KetQua<CauLenh> cl = doc_->chuanBi(
      "SELECT phien.bat_dau, phien.ket_thuc, phien.dang_mo, phien.diem_cuoi, phien.nhan, "
      "phien.gui FROM phien JOIN may ON may.so = phien.may WHERE may.id = ? "
      "ORDER BY phien.bat_dau DESC, phien.so DESC LIMIT ?");
  if (cl.loi) return {{}, cl.loi};
  cl.giaTri.gan(1, id).gan(2, static_cast<int64_t>(soToiDa));
  std::vector<PhienKetNoi> ra;
  for (;;) {
    KetQua<bool> co = cl.giaTri.buoc();
    if (co.loi) return {{}, co.loi};
    if (!co.giaTri) break;
    PhienKetNoi p;
    p.batDau = cl.giaTri.soNguyen(0);
    // For an open session this is its last handshake so far, not an end.
    p.ketThuc = cl.giaTri.soNguyen(1);
    p.dangMo = cl.giaTri.soNguyen(2) != 0;
    p.diemCuoi = tachDiemCuoi(cl.giaTri.chu(3));
    p.luuLuong = {cl.giaTri.soNguyen(4), cl.giaTri.soNguyen(5)};
    ra.push_back(std::move(p));
  }
  return {ra, {}};
}

KetQua<std::optional<MayTrongLichSu>> KhoLichSu::may(const std::string& id) {
  std::lock_guard<std::mutex> d(muDoc_);
  if (!doc_) return {std::nullopt, kLoiTat};
  // A client gone from the registry keeps its row, marked da_xoa, until its history has aged out,
  // so it can still be named here.
  KetQua<CauLenh> cl = doc_->chuanBi("SELECT id, ten, da_xoa FROM may WHERE id = ?");
  if (cl.loi) return {std::nullopt, cl.loi};
  cl.giaTri.gan(1, id);
  KetQua<bool> co = cl.giaTri.buoc();
  if (co.loi || !co.giaTri) return {std::nullopt, co.loi};
  return {MayTrongLichSu{cl.giaTri.chu(0), cl.giaTri.chu(1), cl.giaTri.soNguyen(2) != 0}, {}};
}

KetQua<TrangSuKien> KhoLichSu::suKien(const std::string& loc, size_t boQua, size_t soToiDa) {
  std::lock_guard<std::mutex> d(muDoc_);
  if (!doc_) return {{}, kLoiTat};
  // The outer wildcards are added after the escaping, so they alone match freely and the filter
  // finds its text anywhere in chu_gap.
  const std::string mau = "%" + thoatLike(boDau(loc)) + "%";
  TrangSuKien ra;
  KetQua<CauLenh> dem =
      doc_->chuanBi("SELECT count(*) FROM su_kien WHERE chu_gap LIKE ?1 ESCAPE '\\'");
  if (dem.loi) return {{}, dem.loi};
  dem.giaTri.gan(1, mau);
  KetQua<bool> co = dem.giaTri.buoc();
  // count(*) gives one row even when nothing matches, so only the error is checked.
  if (co.loi) return {{}, co.loi};
  ra.tong = static_cast<size_t>(dem.giaTri.soNguyen(0));
  KetQua<CauLenh> cl = doc_->chuanBi(
      "SELECT thoi_diem, dia_chi, tai_khoan, viec, ten_may, id_may, ket_qua, loi FROM su_kien "
      "WHERE chu_gap LIKE ?1 ESCAPE '\\' ORDER BY thoi_diem DESC, so DESC LIMIT ?2 OFFSET ?3");
  if (cl.loi) return {{}, cl.loi};
  // With boQua 40 and soToiDa 20 this reads the 41st to 60th newest matches. The order by so
  // settles equal times, so pages split them consistently.
  cl.giaTri.gan(1, mau).gan(2, static_cast<int64_t>(soToiDa)).gan(3, static_cast<int64_t>(boQua));
  for (;;) {
    KetQua<bool> hang = cl.giaTri.buoc();
    if (hang.loi) return {{}, hang.loi};
    if (!hang.giaTri) break;
    SuKien sk;
    sk.thoiDiem = cl.giaTri.soNguyen(0);
    sk.diaChi = cl.giaTri.chu(1);
    sk.taiKhoan = cl.giaTri.chu(2);
    sk.viec = cl.giaTri.chu(3);
    sk.tenMay = cl.giaTri.chu(4);
    sk.idMay = cl.giaTri.chu(5);
    sk.ketQua = cl.giaTri.chu(6);
    sk.loi = cl.giaTri.soNguyen(7) != 0;
    ra.suKien.push_back(std::move(sk));
  }
  return {ra, {}};
}

}  // namespace lich_su
