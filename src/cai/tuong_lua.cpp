/*
 * Builds netsh argument lists around one fixed rule name and moves that rule to another port. A
 * move reads the port from the registry under a mutex, checks its range, probes for the rule and
 * only then changes it.
 */
#include "cai/tuong_lua.h"

#include "cai/cai_dat.h"
#include "data/cau_hinh.h"
#include "platform/dau_ra.h"

namespace {

std::vector<std::string> lenhQuyTac(const char* viec) {
  return {"advfirewall", "firewall", viec, "rule", std::string("name=") + kTenQuyTac};
}

}  // namespace

std::vector<std::string> lenhXoaQuyTac() { return lenhQuyTac("delete"); }
std::vector<std::string> lenhXemQuyTac() { return lenhQuyTac("show"); }

std::vector<std::string> lenhThemQuyTac(int64_t cong) {
  std::vector<std::string> lenh = lenhQuyTac("add");
  for (const char* t : {"dir=in", "action=allow", "protocol=UDP"}) lenh.push_back(t);
  lenh.push_back("localport=" + std::to_string(cong));
  return lenh;
}

Loi kiemTraCong(int64_t cong) {
  if (cong >= 1 && cong <= 65535) return Loi();
  return Loi("cong " + std::to_string(cong) + " ngoai 1-65535");
}

Loi doiCongQuyTacVoi(int64_t cong, const ChayCongCu& chay) {
  const std::string truoc = "doi cong tuong lua sang " + std::to_string(cong) + " loi";
  // Checked before netsh is first run, so 0 or 65536 starts no process.
  if (Loi loi = kiemTraCong(cong)) return loi.boc(truoc);
  if (chay("netsh", lenhXemQuyTac()).loi) return Loi();
  std::vector<std::string> dat = lenhQuyTac("set");
  // Words before "new" select the rule and those after it are the values to set.
  dat.push_back("new");
  dat.push_back("localport=" + std::to_string(cong));
  KetQua<std::string> kq = chay("netsh", dat);
  if (kq.loi) return Loi(truoc + ": " + platform::moTaLoiLenh(kq), kq.loi.ma());
  return Loi();
}

Loi TuongLuaTheoCong::doiCongTuongLua() {
  // Taken before the port is read, so a waiting call cannot apply a port older than the one just
  // set.
  std::lock_guard<std::mutex> giu(luot_);
  int64_t cong = so_.doc([](const CauHinh& cfg) { return cfg.CongLang; });
  return doiCongQuyTacVoi(cong,
                          [this](const std::string& ten, const std::vector<std::string>& tham) {
                            return chayAn(mt_, ten, tham);
                          });
}
