// Drives the client registry of the data folder named by "ProgramData" the
// way the web actions do, for tests that have no page to click:
//   them_may_khach them TEN [GHI_CHU]   adds a client; prints its id, VPN
//                                       address and public key, tab-separated
//   them_may_khach tat ID | bat ID      disables / enables the client
//   them_may_khach van-ban ID           prints the client's WireGuard text
//   them_may_khach dong-thoi N ID...    one thread per client: N times it
//                                       flips the client's enabled flag and
//                                       applies, all threads at once, as
//                                       simultaneous dashboard posts do
//   them_may_khach ap-dung N            applies N times, one after another,
//                                       as a hand-run --apdung does
//   them_may_khach trang-thai           prints what the dashboard reads of
//                                       the tunnel: "dang chay" or "dung",
//                                       then per peer its key, handshake,
//                                       received and sent bytes, tab-separated
// Errors go to standard error with exit status 1.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/cau_hinh.h"
#include "data/cau_hinh_wg.h"
#include "data/may_khach.h"
#include "data/so_dang_ky.h"
#include "wg/ap_dung.h"
#include "wg/trang_thai.h"

namespace {

int loi(const std::string& thongDiep) {
  std::fprintf(stderr, "%s\n", thongDiep.c_str());
  return 1;
}

int vanBan(const SoDangKy& so, const std::string& id) {
  std::string s;
  bool co = so.doc([&](const CauHinh& cfg) {
    const MayKhach* m = timMayKhach(cfg, id);
    if (m != nullptr) s = cauHinhMayKhach(cfg, *m);
    return m != nullptr;
  });
  if (!co) return loi("khong thay may khach");
  std::fwrite(s.data(), 1, s.size(), stdout);
  return 0;
}

int dongThoi(SoDangKy& so, DieuKhienWG& wg, int soLan, const std::vector<std::string>& ids) {
  std::vector<std::string> loiGap(ids.size());
  std::vector<std::thread> luong;
  for (size_t i = 0; i < ids.size(); ++i) {
    luong.emplace_back([&, i] {
      for (int lan = 0; lan < soLan && loiGap[i].empty(); ++lan) {
        std::optional<bool> bat = so.doc([&](const CauHinh& cfg) -> std::optional<bool> {
          const MayKhach* m = timMayKhach(cfg, ids[i]);
          if (m == nullptr) return std::nullopt;
          return !m->Bat;
        });
        if (!bat) {
          loiGap[i] = "khong thay may khach " + ids[i];
          return;
        }
        if (Loi l = datBat(so, ids[i], *bat)) loiGap[i] = l.text();
        KetQua<std::string> kq = wg.apDung();
        if (kq.loi) loiGap[i] = kq.loi.text();
      }
    });
  }
  for (std::thread& t : luong) t.join();
  for (const std::string& l : loiGap) {
    if (!l.empty()) return loi(l);
  }
  return 0;
}

int apDungLai(DieuKhienWG& wg, int soLan) {
  for (int lan = 0; lan < soLan; ++lan) {
    KetQua<std::string> kq = wg.apDung();
    if (kq.loi) return loi(kq.loi.text());
  }
  return 0;
}

int trangThai(DieuKhienWG& wg) {
  TrangThaiWG tt = wg.trangThaiWG();
  std::string s = tt.dangChay ? "dang chay\n" : "dung\n";
  for (const auto& [khoa, p] : tt.peers) {
    s += khoa + "\t" + std::to_string(p.BatTay) + "\t" + std::to_string(p.Nhan) + "\t" +
         std::to_string(p.Gui) + "\n";
  }
  std::fwrite(s.data(), 1, s.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> thamSo(argv, argv + argc);
  const std::string lenh = thamSo.size() > 1 ? thamSo[1] : "";
  const size_t n = thamSo.size();
  bool hopLe = (lenh == "them" && (n == 3 || n == 4)) ||
               ((lenh == "tat" || lenh == "bat" || lenh == "van-ban") && n == 3) ||
               (lenh == "trang-thai" && n == 2) || (lenh == "dong-thoi" && n >= 4) ||
               (lenh == "ap-dung" && n == 3);
  if (!hopLe)
    return loi(
        "cach dung: them_may_khach them TEN [GHI_CHU] | tat ID | bat ID | van-ban ID | "
        "dong-thoi N ID... | ap-dung N | trang-thai");

  platform::MoiTruongThat mt;
  SoDangKy so(mt, thuMucDuLieu());
  DieuKhienWG wg(mt, so);
  if (Loi l = so.napCauHinh()) return loi("nap cau hinh loi: " + l.text());
  if (lenh == "them") {
    KetQua<MayKhach> kq = themMayKhach(so, thamSo[2], n == 4 ? thamSo[3] : "");
    if (kq.loi) return loi(kq.loi.text());
    const MayKhach& m = kq.giaTri;
    std::printf("%s\t%s\t%s\n", m.Id.c_str(), m.DiaChiVPN.c_str(), m.KhoaCong.c_str());
    return 0;
  }
  if (lenh == "van-ban") return vanBan(so, thamSo[2]);
  if (lenh == "trang-thai") return trangThai(wg);
  if (lenh == "ap-dung") return apDungLai(wg, std::atoi(thamSo[2].c_str()));
  if (lenh == "dong-thoi") {
    return dongThoi(so, wg, std::atoi(thamSo[2].c_str()), {thamSo.begin() + 3, thamSo.end()});
  }
  if (Loi l = datBat(so, thamSo[2], lenh == "bat")) return loi(l.text());
  return 0;
}
