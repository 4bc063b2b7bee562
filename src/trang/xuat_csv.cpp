// "/lichsu.csv?id=" (a client's sessions and daily totals) and "/nhatky.csv"
// (the events, filtered by q like the page) for spreadsheets (trang/csv.h).
#include <string>
#include <vector>

#include "data/het_han.h"
#include "data/lich_dia_phuong.h"
#include "trang/che_do_xem.h"
#include "trang/csv.h"
#include "trang/o_lich_su.h"
#include "trang/ten_file.h"
#include "trang/ung_dung_web.h"
#include "trang/xu_ly.h"

namespace web {
namespace {

// The history keeps days for two years and the file holds all of them; the
// sessions as far back as this.
constexpr int64_t kSoNgayCsv = 731;
constexpr size_t kSoPhienCsv = 100000;
// Events are read from the history a slice at a time.
constexpr size_t kLatSuKien = 1000;

std::string noi(const std::vector<std::string>& ds) {
  std::string ra;
  for (const std::string& s : ds) ra += (ra.empty() ? "" : " ") + s;
  return ra;
}

// A failed read: the page's error text, as plain text.
void loiDoc(TraLoi& w, const Loi& loi) {
  w.trangThai = 500;
  w.datTieuDe("Content-Type", "text/plain; charset=utf-8");
  w.than = "Khong doc duoc lich su: " + loi.text() + "\n";
}

}  // namespace

void xuLyLichSuCsv(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  const std::string id = r.giaTriQuery("id");
  lich_su::LichSu* ls = ud.lichSu();
  MayLichSu may = timMayLichSu(ud, id);
  if (!may.co || ls == nullptr) {
    w.khongThay();
    return;
  }
  platform::MoiTruong& mt = ud.moiTruong();
  const LechMuiGio lech = lechMuiGioMay(mt);
  const int64_t nano = mt.unixNanoBayGio();
  const int64_t bayGio = nano / 1000000000 - (nano % 1000000000 < 0 ? 1 : 0);

  KetQua<std::vector<lich_su::PhienKetNoi>> phien = ls->phienGanNhat(id, kSoPhienCsv);
  if (phien.loi) return loiDoc(w, phien.loi);
  const ThoiDiem homNay = gioDiaPhuong(bayGio, lech);
  KetQua<std::vector<lich_su::CotLuuLuong>> ngay = ls->theoNgay(
      id, dauNgayDiaPhuong(homNay.nam, homNay.thang, homNay.ngay - (kSoNgayCsv - 1), lech),
      dauNgayDiaPhuong(homNay.nam, homNay.thang, homNay.ngay + 1, lech));
  if (ngay.loi) return loiDoc(w, ngay.loi);

  std::string ra = kBomUtf8;
  themDongCsv(ra, {"Máy khách", may.ten, "id", id});
  ra += "\r\n";
  themDongCsv(
      ra, {"Bắt đầu", "Kết thúc", "Thời lượng (giây)", "Điểm cuối", "Nhận (byte)", "Gửi (byte)"});
  for (const lich_su::PhienKetNoi& p : phien.giaTri) {
    const int64_t cuoi = p.dangMo ? bayGio : p.ketThuc;
    themDongCsv(ra, {gioCsv(mt, p.batDau), p.dangMo ? "đang kết nối" : gioCsv(mt, p.ketThuc),
                     std::to_string(cuoi - p.batDau), noi(p.diemCuoi),
                     std::to_string(p.luuLuong.nhan), std::to_string(p.luuLuong.gui)});
  }
  ra += "\r\n";
  themDongCsv(ra, {"Ngày", "Nhận (byte)", "Gửi (byte)"});
  // Days with traffic only: two years of empty days say nothing.
  for (const lich_su::CotLuuLuong& c : ngay.giaTri) {
    if (c.luuLuong.nhan == 0 && c.luuLuong.gui == 0) continue;
    themDongCsv(ra, {gioCsv(mt, c.batDau).substr(0, 10), std::to_string(c.luuLuong.nhan),
                     std::to_string(c.luuLuong.gui)});
  }
  traCsv(w, "lich-su-" + antoanTenFile(may.ten, id) + ".csv", std::move(ra));
}

void xuLyNhatKyCsv(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  lich_su::LichSu* ls = ud.lichSu();
  if (ls == nullptr) {
    w.khongThay();
    return;
  }
  const std::string q = docCheDoXem(r.giaTriQuery("q"), "", "", "").q;
  std::string ra = kBomUtf8;
  themDongCsv(ra, {"Thời gian", "Tài khoản", "Địa chỉ trình duyệt", "Thao tác", "Máy khách", "id",
                   "Kết quả", "Lỗi"});
  for (size_t boQua = 0;; boQua += kLatSuKien) {
    KetQua<lich_su::TrangSuKien> kq = ls->suKien(q, boQua, kLatSuKien);
    if (kq.loi) return loiDoc(w, kq.loi);
    for (const lich_su::SuKien& sk : kq.giaTri.suKien) {
      themDongCsv(ra, {gioCsv(ud.moiTruong(), sk.thoiDiem), sk.taiKhoan, sk.diaChi, sk.viec,
                       sk.tenMay, sk.idMay, sk.ketQua, sk.loi ? "có" : ""});
    }
    if (kq.giaTri.suKien.size() < kLatSuKien) break;
  }
  traCsv(w, "nhat-ky.csv", std::move(ra));
}

}  // namespace web
