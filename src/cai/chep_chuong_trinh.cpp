// The program copied to its installed place, so that the service never runs
// a file from wherever the administrator happened to start it (Downloads, a
// folder ordinary users may write to, a mapped drive).
#include <string>

#include "cai/cai_dat.h"
#include "platform/paths.h"

namespace {

std::string thuMucCha(const std::string& duongDan) {
  size_t i = duongDan.find_last_of("/\\");
  return i == std::string::npos ? std::string() : duongDan.substr(0, i);
}

// A running program cannot be replaced on Windows, but it can be moved
// aside: the new copy then takes its name and the service starts that one.
Loi thayThe(platform::MoiTruong& mt, const std::string& moi, const std::string& dich) {
  Loi loi = mt.doiTen(moi, dich);
  if (!loi) return loi;
  if (mt.doiTen(dich, dich + ".cu")) return loi;
  return mt.doiTen(moi, dich);
}

}  // namespace

KetQua<std::string> chepChuongTrinh(platform::MoiTruong& mt, const std::string& chuongTrinh,
                                    const std::string& dich) {
  if (platform::cungDuongDan(chuongTrinh, dich)) return {dich, Loi()};
  if (Loi loi = mt.taoThuMuc(thuMucCha(dich))) return {"", loi};
  KetQua<platform::NoiDungFile> doc = mt.docFile(chuongTrinh);
  if (doc.loi) return {"", doc.loi};
  if (!doc.giaTri.tonTai) return {"", Loi("khong thay " + chuongTrinh, 2)};
  const std::string moi = dich + ".moi";
  if (Loi loi = mt.ghiFile(moi, doc.giaTri.bytes, 0755, true)) return {"", loi};
  if (Loi loi = thayThe(mt, moi, dich)) return {"", loi};
  return {dich, Loi()};
}
