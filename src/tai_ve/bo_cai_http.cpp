/*
 * Serves a folder over HTTP: the request path under a given prefix is split into checked segments,
 * joined to the folder and answered with a redirect, a listing, a file or an error. phucVuThuMuc
 * makes that choice and fills the TraLoi. For a file, guiFile only records the path, offset and
 * length to send; the content is read here just to guess a type from a sample. The segment check
 * has to come before the first file lookup, because the joined path is not checked again.
 */
#include "tai_ve/bo_cai_http.h"

#include <boost/system/error_code.hpp>
#include <cstdint>
#include <cstring>
#include <optional>

#include "data/bo_cai.h"
#include "may_chu/file_beast.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/so_nguyen.h"
#include "platform/ten_thiet_bi.h"
#include "platform/thoat_html.h"
#include "platform/url.h"
#include "platform/utf8.h"
#include "tai_ve/ngay_http.h"

namespace web {
namespace {

// doan must not be empty, as back() is called on it. Besides "." and "..", this refuses what
// Windows reads specially, such as ':' and wildcards, and a final dot or blank, which Windows
// drops, so that "a.txt." would mean "a.txt". The c < 0x20 test also keeps a zero byte away from
// strchr, which would match its terminator.
bool doanAnToan(const std::string& doan) {
  if (doan == "." || doan == "..") return false;
  for (unsigned char c : doan) {
    if (c < 0x20 || c == 0x7f || std::strchr("\\:<>\"|?*", c) != nullptr) return false;
  }
  if (doan.back() == '.' || doan.back() == ' ') return false;
  return !platform::laTenThietBi(doan);
}

// The status for an OS error met while looking at or opening a file.
int maTrangThai(const boost::system::error_code& ec) {
  namespace errc = boost::system::errc;
  // The comparison is with portable conditions, so system codes of either platform match. A name
  // the system finds malformed or too long cannot exist, hence 404.
  if (ec == errc::no_such_file_or_directory || ec == errc::not_a_directory ||
      ec == errc::invalid_argument || ec == errc::filename_too_long) {
    return 404;
  }
  if (ec == errc::permission_denied || ec == errc::operation_not_permitted) return 403;
  return 500;
}

// Pass only 403, 404 or 500: any code other than 403 and 404 gets the 500 text.
void traLoiLoi(TraLoi& w, int ma) {
  if (ma == 404) {
    w.khongThay();
    return;
  }
  w.trangThai = ma;
  w.datTieuDe("Content-Type", "text/plain; charset=utf-8");
  w.datTieuDe("X-Content-Type-Options", "nosniff");
  w.than = ma == 403 ? "403 Forbidden\n" : "500 Internal Server Error\n";
}

// Encodes the path for the Location but appends the query as it stands in r, so a redirect does
// not lose it.
void chuyenDen(const YeuCau& r, TraLoi& w, const std::string& duongDan) {
  w.chuyenHuong(301, maHoaDuongDan(duongDan) + (r.truyVan.empty() ? "" : "?" + r.truyVan));
}

// Joins the first n segments without a slash at either end; n = 0 gives an empty string.
std::string noiDoan(const std::vector<std::string>& doan, size_t n) {
  std::string ra;
  for (size_t i = 0; i < n; ++i) ra += (i ? "/" : "") + doan[i];
  return ra;
}

// A FIFO, a device or a socket is neither listed nor served: reading one
// could hang a download.
bool laFileThuong(platform::MoiTruong& mt, const std::string& duongDan) {
  KetQua<platform::ThongTinFile> tt = mt.thongTin(duongDan);
  return !tt.loi && tt.giaTri.laFileThuong;
}

void lietKe(platform::MoiTruong& mt, const std::string& duongDan, TraLoi& w) {
  auto ds = mt.lietKeThuMuc(duongDan);
  // An error that still produced some entries is not reported; those entries are listed.
  if (ds.loi && ds.giaTri.empty()) {
    traLoiLoi(w, maTrangThai({static_cast<int>(ds.loi.ma()), boost::system::system_category()}));
    return;
  }
  std::string html = "<!doctype html>\n<meta charset=\"utf-8\">\n<pre>\n";
  for (const platform::MucThuMuc& m : ds.giaTri) {
    if (!m.laThuMuc && !laFileThuong(mt, platform::noiDuongDan(duongDan, m.ten))) continue;
    // With the slash a folder link leads straight to the listing; without it phucVuThuMuc would
    // answer with a redirect first.
    std::string gach = m.laThuMuc ? "/" : "";
    // "./" keeps a name such as "javascript:x" from reading as a scheme.
    html += "<a href=\"./" + platform::thoatHtml(maHoaDoanDuongDan(m.ten)) + gach + "\">" +
            platform::thoatHtml(m.ten) + gach + "</a>\n";
  }
  html += "</pre>\n";
  w.trangHtml(std::move(html));
}

// True when the If-Modified-Since of r makes a 304 for this modification time.
bool chuaDoi(const YeuCau& r, int64_t sua) {
  if (r.phuongThuc != "GET" && r.phuongThuc != "HEAD") return false;
  auto ds = r.tieuDeTen("If-Modified-Since");
  // A modification time of zero or less is not compared, so the file is sent.
  if (ds.empty() || sua <= 0) return false;
  std::optional<int64_t> moc = docNgayHttp(ds.front());
  return moc && sua <= *moc;
}

// A Range is honoured unless an If-Range names another version.
bool rangeConHieuLuc(const YeuCau& r, int64_t sua) {
  auto ds = r.tieuDeTen("If-Range");
  if (ds.empty()) return true;
  std::optional<int64_t> moc = docNgayHttp(ds.front());
  // Unlike chuaDoi this needs the exact time: a part of a different version must not be joined to
  // what the client has. A value that does not read as a date also makes the Range ignored, and
  // the whole file is sent.
  return moc && *moc == sua;
}

void guiFile(platform::MoiTruong& mt, const std::string& duongDan, const platform::ThongTinFile& tt,
             const YeuCau& r, TraLoi& w) {
  boost::beast::error_code ec;
  boost::beast::file f;
  // Opened even when the extension settles the type, so that a file that cannot be opened gets its
  // error status before any header of a successful answer is set.
  moFileGui(mt, f, duongDan, ec);
  if (ec) {
    traLoiLoi(w, maTrangThai(ec));
    return;
  }
  std::string ten = duongDan.substr(duongDan.find_last_of("/\\") + 1);
  std::string loai = loaiTheoDuoi(ten);
  // An unknown extension leaves the type to the first bytes of the file, at most 512 of them.
  if (loai.empty()) {
    char dau[512];
    size_t n = f.read(dau, sizeof dau, ec);
    if (ec) {
      traLoiLoi(w, 500);
      return;
    }
    loai = loaiTheoNoiDung(std::string(dau, n));
  }
  f.close(ec);

  w.datTieuDe("Last-Modified", ngayHttp(tt.sua));
  // Decided before fileGui is set, so a 304 carries Last-Modified but no file.
  if (chuaDoi(r, tt.sua)) {
    w.trangThai = 304;
    return;
  }
  w.datTieuDe("Content-Type", loai);
  w.datTieuDe("Accept-Ranges", "bytes");
  // The whole file is the default answer; the Range code below only narrows or replaces it, and a
  // Range it cannot use leaves it as it is.
  w.trangThai = 200;
  w.fileGui = duongDan;
  w.batDau = 0;
  w.doDai = tt.kichThuoc;
  auto range = r.tieuDeTen("Range");
  if (range.empty() || !rangeConHieuLuc(r, tt.sua)) return;
  KetQuaRange kq = phanTichRange(range.front(), tt.kichThuoc);
  if (kq.loai == KetQuaRange::KhongThoa) {
    // The answer is now the short text in than, so the file recorded above has to be withdrawn.
    w.fileGui.clear();
    w.trangThai = 416;
    w.datTieuDe("Content-Range", "bytes */" + std::to_string(tt.kichThuoc));
    w.datTieuDe("Content-Type", "text/plain; charset=utf-8");
    w.than = "416 Requested Range Not Satisfiable\n";
  } else if (kq.loai == KetQuaRange::MotDoan) {
    w.trangThai = 206;
    w.batDau = kq.batDau;
    w.doDai = kq.doDai;
    // The last position is inclusive, hence the - 1: start 800 and length 200 of 1000 bytes give
    // "bytes 800-999/1000".
    w.datTieuDe("Content-Range", "bytes " + std::to_string(kq.batDau) + "-" +
                                     std::to_string(kq.batDau + kq.doDai - 1) + "/" +
                                     std::to_string(tt.kichThuoc));
  }
}

// True when s from i on is the start of a multi-byte character that the
// sample cut off.
bool laKyTuBiCat(const std::string& s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  // The length the lead byte announces. C0, C1 and F5 upwards never occur in valid UTF-8 and count
  // as no start at all.
  size_t can = c >= 0xc2 && c <= 0xdf   ? 2
               : c >= 0xe0 && c <= 0xef ? 3
               : c >= 0xf0 && c <= 0xf4 ? 4
                                        : 0;
  // If all announced bytes are there, the sequence is invalid rather than cut: E1 BA at the end
  // lacks one of three, E1 BA 41 lacks none.
  if (can == 0 || s.size() - i >= can) return false;
  for (size_t j = i + 1; j < s.size(); ++j) {
    if ((static_cast<unsigned char>(s[j]) & 0xc0) != 0x80) return false;
  }
  return true;
}

}  // namespace

// "a/b/" and "a/b" both give {a, b}, so the caller has to look at the trailing slash itself. An
// empty conLai gives no segments and true. After false, doan may hold the segments accepted so
// far.
bool tachDuongDanAnToan(const std::string& conLai, std::vector<std::string>& doan) {
  doan.clear();
  size_t i = 0;
  while (i < conLai.size()) {
    size_t ket = conLai.find('/', i);
    if (ket == std::string::npos) ket = conLai.size();
    std::string d = conLai.substr(i, ket - i);
    i = ket + 1;
    // A trailing slash ends the loop before an empty segment: an empty one
    // here is "a//b" or a leading "/", which could read as a root.
    if (d.empty()) return false;
    if (!doanAnToan(d)) return false;
    doan.push_back(std::move(d));
  }
  return true;
}

// Only the text after the last dot counts, in any letter case. Empty means unknown, which makes
// guiFile look at the content.
std::string loaiTheoDuoi(const std::string& ten) {
  size_t cham = ten.find_last_of('.');
  if (cham == std::string::npos) return "";
  std::string duoi = platform::thuongAscii(ten.substr(cham + 1));
  static const std::pair<const char*, const char*> bang[] = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"json", "application/json"},
      {"txt", "text/plain; charset=utf-8"},
      {"conf", "text/plain; charset=utf-8"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"svg", "image/svg+xml"},
      {"pdf", "application/pdf"},
      {"zip", "application/zip"},
      {"7z", "application/x-7z-compressed"},
      {"exe", "application/octet-stream"},
      {"msi", "application/octet-stream"},
  };
  for (const auto& [d, loai] : bang) {
    if (duoi == d) return loai;
  }
  return "";
}

std::string loaiTheoNoiDung(const std::string& dau) {
  static const std::pair<std::string, const char*> chuKy[] = {
      {"%PDF-", "application/pdf"},   {"\x89PNG\r\n\x1a\n", "image/png"},
      {"GIF87a", "image/gif"},        {"GIF89a", "image/gif"},
      {"\xff\xd8\xff", "image/jpeg"}, {"PK\x03\x04", "application/zip"},
  };
  // Signatures go first: "%PDF-" is plain ASCII and could pass for text, while the PNG one holds a
  // control byte the next loop refuses. A sample shorter than a signature does not match it.
  for (const auto& [k, loai] : chuKy) {
    if (dau.compare(0, k.size(), k) == 0) return loai;
  }
  for (unsigned char c : dau) {
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1b) || c == 0x7f) {
      return "application/octet-stream";
    }
  }
  // Valid UTF-8, allowing a character cut at the end of the sample.
  for (size_t i = 0; i < dau.size();) {
    char32_t c;
    size_t n;
    if (!platform::utf8::giaiMa(dau, i, c, n)) {
      if (!laKyTuBiCat(dau, i)) return "application/octet-stream";
      // Only continuation bytes follow the cut lead byte, so nothing is left to check. An empty
      // sample also ends up as text.
      break;
    }
    i += n;
  }
  return "text/plain; charset=utf-8";
}

// Handles a single range; a header in another form or with several ranges returns ra as
// constructed, without a range. For 1000 bytes, "bytes=900-2000" gives start 900 and length 100,
// and "bytes=-200" gives start 800 and length 200.
KetQuaRange phanTichRange(const std::string& tieuDe, int64_t kichThuoc) {
  KetQuaRange ra;
  if (tieuDe.size() < 6 || platform::thuongAscii(tieuDe.substr(0, 6)) != "bytes=") return ra;
  std::string doan = tieuDe.substr(6);
  if (doan.find(',') != std::string::npos) return ra;
  while (!doan.empty() && doan.front() == ' ') doan.erase(0, 1);
  while (!doan.empty() && doan.back() == ' ') doan.pop_back();
  size_t gach = doan.find('-');
  if (gach == std::string::npos) return ra;
  std::string a = doan.substr(0, gach), b = doan.substr(gach + 1);
  auto laSo = [](const std::string& s) {
    return !s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  if ((!a.empty() && !laSo(a)) || (!b.empty() && !laSo(b)) || (a.empty() && b.empty())) return ra;
  // Up to 18 digits always fit.
  auto so = [](const std::string& s) { return platform::docSoNguyen(s, 0, INT64_MAX).value_or(0); };
  if (a.empty()) {  // the last n bytes
    int64_t n = so(b);
    // No last bytes exist to send when none are asked for or the file is empty.
    if (n == 0 || kichThuoc == 0) return {KetQuaRange::KhongThoa, 0, 0};
    if (n > kichThuoc) n = kichThuoc;
    return {KetQuaRange::MotDoan, kichThuoc - n, n};
  }
  int64_t dau = so(a);
  // An open end becomes the largest value and is cut to the file's last byte below.
  int64_t cuoi = b.empty() ? INT64_MAX : so(b);
  // A reversed range such as "5-2" is malformed and ignored, while a start at or past the end is
  // well formed but cannot be met. Testing in this order keeps the two apart.
  if (cuoi < dau) return ra;
  if (dau >= kichThuoc) return {KetQuaRange::KhongThoa, 0, 0};
  if (cuoi >= kichThuoc) cuoi = kichThuoc - 1;
  return {KetQuaRange::MotDoan, dau, cuoi - dau + 1};
}

void phucVuThuMuc(platform::MoiTruong& mt, const std::string& thuMuc, const std::string& tienTo,
                  const YeuCau& r, TraLoi& w) {
  if (r.duongDan.compare(0, tienTo.size(), tienTo) != 0) {
    w.khongThay();
    return;
  }
  std::string conLai = r.duongDan.substr(tienTo.size());
  std::vector<std::string> doan;
  if (!tachDuongDanAnToan(conLai, doan)) {
    w.khongThay();
    return;
  }
  // When this is false conLai is not empty, so doan has at least one segment and doan.back() is
  // valid.
  bool gachCuoi = conLai.empty() || conLai.back() == '/';
  // Gives a folder's page one address: "a/index.html" goes to "a/", and "index.html" alone to the
  // prefix. The file is not looked up first.
  if (!gachCuoi && doan.back() == "index.html") {
    std::string cha = noiDoan(doan, doan.size() - 1);
    chuyenDen(r, w, tienTo + cha + (cha.empty() ? "" : "/"));
    return;
  }
  std::string duongDan = thuMuc;
  for (const std::string& d : doan) duongDan = platform::noiDuongDan(duongDan, d);
  KetQua<platform::ThongTinFile> tt = mt.thongTin(duongDan);
  if (tt.loi) {
    traLoiLoi(w, maTrangThai({static_cast<int>(tt.loi.ma()), boost::system::system_category()}));
    return;
  }
  if (tt.giaTri.laThuMuc) {
    // The listing's "./" links resolve against the last slash: from "/x/a" the link "./b" would
    // lead to "/x/b" instead of "/x/a/b".
    if (!gachCuoi) {
      chuyenDen(r, w, tienTo + noiDoan(doan, doan.size()) + "/");
      return;
    }
    std::string chiMuc = platform::noiDuongDan(duongDan, "index.html");
    KetQua<platform::ThongTinFile> ttChiMuc = mt.thongTin(chiMuc);
    // An index.html that is itself a folder or a special file does not count, and the listing is
    // shown.
    if (!ttChiMuc.loi && ttChiMuc.giaTri.laFileThuong) {
      guiFile(mt, chiMuc, ttChiMuc.giaTri, r, w);
    } else {
      lietKe(mt, duongDan, w);
    }
    return;
  }
  if (!tt.giaTri.laFileThuong) {
    w.khongThay();
    return;
  }
  // The reverse case: a file asked for as "a.txt/" is redirected to "a.txt", so relative links in
  // a page resolve from its own folder.
  if (gachCuoi) {
    chuyenDen(r, w, tienTo + noiDoan(doan, doan.size()));
    return;
  }
  guiFile(mt, duongDan, tt.giaTri, r, w);
}

// The policy is added after phucVuThuMuc returns, whichever way it answered, so redirects and
// errors carry it as well as files.
void xuLyBoCai(platform::MoiTruong& mt, const YeuCau& r, TraLoi& w) {
  phucVuThuMuc(mt, thuMucBoCai(mt), kTienToBoCai, r, w);
  // Whatever is put in the folder, a page or a picture with a script in it
  // runs without scripts and without this site's origin: it cannot act as
  // the administrator. Downloads stay allowed, or the folder listing's links
  // would lead nowhere.
  w.tieuDe.emplace_back("Content-Security-Policy", kChinhSachBoCai);
}

}  // namespace web
