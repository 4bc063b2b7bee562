// Taking the data folder over. Any user may make folders in ProgramData, and
// an older install may have left the folder with inherited rights: whoever
// made it would own the folder where every private key is written. At every
// start the folder becomes the service's alone before anything in it is read
// or written.
//
// Its maker may still be at work while it is taken over (swapping a folder
// for a link between two steps, planting a second name of a system file), so
// every step acts through a handle of its own that must be the object the
// walk recorded; a path that now leads elsewhere stops the take-over.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/loi.h"

namespace platform {

class MoiTruong;

// Who a file or folder is, whatever it is called now: its volume and its
// number there (Windows: volume serial and file id; POSIX: st_dev and
// st_ino). Something put in its place under the same name has another.
struct DanhTinh {
  uint64_t o = 0;
  uint64_t so = 0;
  bool operator==(const DanhTinh& k) const { return o == k.o && so == k.so; }
  bool operator!=(const DanhTinh& k) const { return !(*this == k); }
};

// An entry as the folder's own listing gives it.
struct MucBaoVe {
  std::string ten;
  bool laThuMuc = false;
  bool laLienKet = false;  // a symbolic link, or on Windows any reparse point
  DanhTinh danhTinh;
};

// What choKeThua did with an entry.
enum class DaLam {
  TiepQuan,  // taken over
  // Left alone: a file with more than one name (hard links) may be a system
  // file's second name, whose security is not ours to reset.
  DeNguyen,
  // Gone since the listing: a temporary file that a save of ours renamed
  // away meanwhile. Nothing is left to take over.
  DaMat,
};

// A file as the listing gave it: neither a folder nor a link. Only such an
// entry may have been replaced or removed meanwhile by our own saves, which
// rename a temporary file over a file of the folder at any moment.
bool laFileThuong(const MucBaoVe& m);

// The steps, one object each, passed in so that their order and the failure
// paths can be checked against a fake. A step given a DanhTinh `la` opens its
// object without following a link and refuses, with kiemDanhTinh's error,
// when the opened object is not `la`, before it changes anything.
struct BuocBaoVe {
  // Creates the folder and its parents when missing (protected, as
  // taoThuMuc makes it with QuyenThuMuc::BaoVe).
  std::function<Loi(const std::string& thuMuc)> tao;
  // Refuses a link or anything but a folder. Windows: the owner becomes the
  // Administrators group. POSIX: the owner must be this user or root.
  // Returns who the folder is, read through the handle the owner was set on.
  std::function<KetQua<DanhTinh>(const std::string& thuMuc)> datChu;
  // Windows: the protected list (SYSTEM and Administrators, inherited by
  // everything inside). POSIX: group and others lose the right to write.
  std::function<Loi(const std::string& thuMuc, const DanhTinh& la)> datDanhSach;
  // Who the folder the path leads to now is; a link or anything but a folder
  // is refused.
  std::function<KetQua<DanhTinh>(const std::string& thuMuc)> danhTinhThuMuc;
  // The folder's entries, read through its handle (a link or anything but a
  // folder is refused), sorted by name byte by byte.
  std::function<KetQua<std::vector<MucBaoVe>>(const std::string& thuMuc, const DanhTinh& la)>
      lietKe;
  // One entry inside, a link itself and never what it points to. Windows:
  // the owner becomes Administrators and the entry's own access entries are
  // dropped, so that it inherits the folder's list; a file with more than
  // one name is left alone. POSIX: the owner must be this user or root.
  // The entry opened must be m.danhTinh, with one exception for a listed
  // laFileThuong entry: when the object now there is a plain file too (as
  // the opened handle itself says: no folder, no link), it is taken as that
  // file, and when nothing is there any more the answer is DaMat. Anything
  // else in its place is refused with kiemDanhTinh's error.
  std::function<KetQua<DaLam>(const std::string& duongDan, const MucBaoVe& m)> choKeThua;
};

// The real steps of this platform.
BuocBaoVe buocBaoVeThat();

// Empty when `thay` (what the path leads to now) is `la`; otherwise
// "<duongDan> da bi thay trong luc bao ve".
Loi kiemDanhTinh(const DanhTinh& thay, const DanhTinh& la, const std::string& duongDan);

// tao, datChu, datDanhSach, then the folder's identity once more; then
// choKeThua for every entry inside, folder by folder (a folder's entries
// after the folder itself; links are never entered), each after the folder
// it lies in was found to be still the one listed. A file left alone is
// logged through mt, one line each; one gone since the listing is skipped.
// Stops at the first failure: "khong bao ve duoc thu muc du lieu: <step's
// error>".
Loi baoVeThuMucVoi(MoiTruong& mt, const std::string& thuMuc, const BuocBaoVe& buoc);

// The same with the real steps.
Loi baoVeThuMuc(MoiTruong& mt, const std::string& thuMuc);

}  // namespace platform
