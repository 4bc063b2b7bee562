#include "data/cau_hinh_wg.h"

#include "data/van_ban.h"

namespace {

// motDong(s) appended to ra, without a copy for the usual text.
void themMotDong(const std::string& s, std::string& ra) {
  if (coKyTuDieuKhien(s)) {
    ra += motDong(s);
  } else {
    ra += s;
  }
}

}  // namespace

// Every stored value passes through motDong: whatever a hand-edited file
// holds, it can never add a line of its own.
std::string cauHinhMayChu(const CauHinh& cfg, bool full) {
  std::string s = "[Interface]\n";
  s += "PrivateKey = " + motDong(cfg.KhoaRiengMC) + "\n";
  if (full) s += "Address = " + motDong(cfg.DiaChiMC) + "/" + std::to_string(cfg.MaskMang) + "\n";
  s += "ListenPort = " + std::to_string(cfg.CongLang) + "\n";
  // Appended piece by piece: ten thousand peers are written on every apply.
  s.reserve(s.size() + cfg.Peers.size() * 128);
  for (const MayKhach& m : cfg.Peers) {
    if (!m.Bat) continue;
    s += "\n[Peer]\n# ";
    themMotDong(m.Ten, s);
    s += "\nPublicKey = ";
    themMotDong(m.KhoaCong, s);
    s += "\nAllowedIPs = ";
    themMotDong(m.DiaChiVPN, s);
    s += "/32\n";
  }
  return s;
}

std::string cauHinhMayKhach(const CauHinh& cfg, const MayKhach& m) {
  const std::string diemCuoi =
      cfg.DiemCuoi.empty() ? "DAT-DIEM-CUOI-MAY-CHU:51820" : motDong(cfg.DiemCuoi);
  std::string s = "[Interface]\n";
  s += "PrivateKey = " + motDong(m.KhoaRieng) + "\n";
  s += "Address = " + motDong(m.DiaChiVPN) + "/32\n";
  s += "\n[Peer]\n";
  s += "PublicKey = " + motDong(cfg.KhoaCongMC) + "\n";
  s += "Endpoint = " + diemCuoi + "\n";
  s += "AllowedIPs = " + motDong(cfg.DiaChiMC) + "/32\n";
  s += "PersistentKeepalive = 25\n";
  return s;
}
