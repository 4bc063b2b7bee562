// Taking the data folder over. Any user may make folders in ProgramData, and
// an older install may have left the folder with inherited rights: whoever
// made it would own the folder where every private key is written. At every
// start the folder becomes the service's alone before anything in it is read
// or written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/loi.h"

namespace platform {

// The steps, one system call each, passed in so that their order and the
// failure path can be checked against a fake.
struct BuocBaoVe {
  // Creates the folder and its parents when missing (protected, as
  // taoThuMuc makes it with QuyenThuMuc::BaoVe).
  std::function<Loi(const std::string& thuMuc)> tao;
  // Refuses a link or anything but a folder. Windows: the owner becomes the
  // Administrators group. POSIX: the owner must be this user or root.
  std::function<Loi(const std::string& thuMuc)> datChu;
  // Windows: the protected list (SYSTEM and Administrators, inherited by
  // everything inside). POSIX: group and others lose the right to write.
  std::function<Loi(const std::string& thuMuc)> datDanhSach;
  // The folder's entries, links marked as such.
  std::function<KetQua<std::vector<MucThuMuc>>(const std::string& thuMuc)> lietKe;
  // One entry inside, a link itself and never what it points to. Windows:
  // the owner becomes Administrators and the entry's own access entries are
  // dropped, so that it inherits the folder's list. POSIX: the owner must be
  // this user or root.
  std::function<Loi(const std::string& duongDan)> choKeThua;
};

// The real steps of this platform.
BuocBaoVe buocBaoVeThat();

// tao, datChu, datDanhSach, then choKeThua for every entry inside, folder
// by folder (a folder's entries after the folder itself; links are never
// entered). Stops at the first failure: "khong bao ve duoc thu muc du lieu:
// <step's error>".
Loi baoVeThuMucVoi(const std::string& thuMuc, const BuocBaoVe& buoc);

// The same with the real steps.
Loi baoVeThuMuc(const std::string& thuMuc);

}  // namespace platform
