/*
 * Carries a request from Beast into the plain structure the handlers read, and their answer back
 * into a Beast response. On the way in, the target is split into path and query before the path is
 * decoded, so an encoded "?" stays part of the path. On the way out, one of the three optional
 * messages in CauTraLoi is filled, and giuKetNoi looks for the filled one, so it needs a builder
 * to have run first.
 */
#include "may_chu/may_chu_tra_loi.h"

#include <cstring>

#include "may_chu/bao_ve.h"
#include "platform/nhat_ky.h"

namespace web {

namespace beast = boost::beast;
namespace http = beast::http;

bool taoYeuCau(http::request<http::string_body>& req, YeuCau& yc) {
  yc.phuongThuc = std::string(req.method_string());
  std::string dich(req.target());
  // An absolute-form target ("http://host/path") names the path after the host.
  for (const char* luocDo : {"http://", "https://"}) {
    if (dich.compare(0, std::strlen(luocDo), luocDo) == 0) {
      size_t gach = dich.find('/', std::strlen(luocDo));
      dich = gach == std::string::npos ? "/" : dich.substr(gach);
    }
  }
  // The first "?" splits: "/a?x=1?y" gives "/a" and "x=1?y". Without one, hoi is npos and substr
  // takes the whole target as path.
  size_t hoi = dich.find('?');
  yc.duongDanGoc = dich.substr(0, hoi);
  yc.truyVan = hoi == std::string::npos ? "" : dich.substr(hoi + 1);
  // Also turns away the "*" of OPTIONS and the host:port of CONNECT.
  if (yc.duongDanGoc.empty() || yc.duongDanGoc[0] != '/') return false;
  bool hopLe = true;
  yc.duongDan = giaiMaPhanTram(yc.duongDanGoc, false, &hopLe);
  if (!hopLe) return false;
  for (const auto& truong : req) {
    yc.tieuDe.emplace_back(std::string(truong.name_string()), std::string(truong.value()));
  }
  yc.giaTriTruyVan = phanTichTruyVan(yc.truyVan);
  if (yc.phuongThuc == "POST" || yc.phuongThuc == "PUT" || yc.phuongThuc == "PATCH") {
    // A malformed body gives the values read before the fault, as if the
    // rest were missing.
    (void)phanTichThan(std::string(req[http::field::content_type]), req.body(), yc.giaTriThan);
  }
  return true;
}

namespace {

template <class Body>
void chepTieuDe(const TraLoi& w, http::response<Body>& res) {
  // insert, not set, keeps repeated names such as several Set-Cookie headers.
  for (const auto& [k, v] : w.tieuDe) res.insert(k, v);
}

}  // namespace

bool CauTraLoi::giuKetNoi() const {
  return vanBan ? vanBan->keep_alive() : file ? file->keep_alive() : rong->keep_alive();
}

void traLoiDonGian(CauTraLoi& ra, http::status ma, const std::string& than, unsigned phienBan) {
  ra.vanBan.emplace(ma, phienBan);
  // The server's own answers (bad request, too large) carry the same
  // protection headers as the router's.
  TraLoi baoVe;
  themTieuDeBaoVe(baoVe);
  chepTieuDe(baoVe, *ra.vanBan);
  ra.vanBan->set(http::field::content_type, "text/plain; charset=utf-8");
  ra.vanBan->body() = than;
  ra.vanBan->keep_alive(false);
  ra.vanBan->prepare_payload();
}

void taoCauTraLoi(platform::MoiTruong& mt, TraLoi& w, bool laHead, bool giuKetNoi,
                  unsigned phienBan, CauTraLoi& ra) {
  auto trangThai = static_cast<http::status>(w.trangThai);
  // HTTP allows these statuses no body, whatever the handler put in w.
  bool khongThan = w.trangThai == 304 || w.trangThai == 204 || w.trangThai < 200;
  if (!w.fileGui.empty() && !laHead && !khongThan) {
    ThanFile::value_type than;
    beast::error_code ec;
    moFileGui(mt, than.file, w.fileGui, ec);
    if (ec) {
      mt.ghiNhatKy({"web:", "mo file", "loi:", ec.message()});
      traLoiDonGian(ra, http::status::internal_server_error, "500 Internal Server Error\n",
                    phienBan);
      return;
    }
    than.batDau = static_cast<uint64_t>(w.batDau);
    than.doDai = static_cast<uint64_t>(w.doDai);
    ra.file.emplace(trangThai, phienBan);
    chepTieuDe(w, *ra.file);
    // The body goes in before prepare_payload, which takes Content-Length from ThanFile::size,
    // that is from doDai.
    ra.file->body() = std::move(than);
    ra.file->keep_alive(giuKetNoi);
    ra.file->prepare_payload();
    return;
  }
  if (laHead || khongThan) {
    ra.rong.emplace(trangThai, phienBan);
    chepTieuDe(w, *ra.rong);
    // HEAD announces the length GET would send: a range of 100 bytes gives Content-Length 100 and
    // no body.
    if (!khongThan) ra.rong->content_length(w.fileGui.empty() ? w.than.size() : w.doDai);
    ra.rong->keep_alive(giuKetNoi);
    return;
  }
  ra.vanBan.emplace(trangThai, phienBan);
  chepTieuDe(w, *ra.vanBan);
  // Moved, not copied: w has lost its text afterwards.
  ra.vanBan->body() = std::move(w.than);
  ra.vanBan->keep_alive(giuKetNoi);
  ra.vanBan->prepare_payload();
}

}  // namespace web
