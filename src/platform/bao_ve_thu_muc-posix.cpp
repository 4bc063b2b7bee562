#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/bao_ve_thu_muc.h"
#include "platform/he_thong_posix.h"
#include "platform/paths.h"

namespace platform {
namespace {

using posix::Fd;
using posix::loiHeThong;

// An inode number is unique only within its file system, so the device goes with it.
DanhTinh danhTinhCua(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Someone else's file could be read or replaced by them: only this user's
// and root's are taken.
Loi chuHopLe(const struct stat& st, const std::string& duongDan) {
  if (st.st_uid == ::geteuid() || st.st_uid == 0) return Loi();
  return Loi(duongDan + " thuoc nguoi dung khac (uid " + std::to_string(st.st_uid) + ")", EPERM);
}

// st must come from lstat; stat would follow the link and the first test could never hit.
Loi laThuMucThat(const struct stat& st, const std::string& thuMuc) {
  if (S_ISLNK(st.st_mode)) return Loi(thuMuc + " la lien ket", ELOOP);
  if (!S_ISDIR(st.st_mode)) return Loi(thuMuc + " khong phai thu muc", ENOTDIR);
  return Loi();
}

KetQua<DanhTinh> danhTinhThuMuc(const std::string& thuMuc) {
  struct stat st {};
  if (::lstat(thuMuc.c_str(), &st) != 0) return {DanhTinh(), loiHeThong("stat", thuMuc)};
  return {danhTinhCua(st), laThuMucThat(st, thuMuc)};
}

// The identity is filled in even when a check fails, so loi has to be looked at first.
KetQua<DanhTinh> datChu(const std::string& thuMuc) {
  struct stat st {};
  if (::lstat(thuMuc.c_str(), &st) != 0) return {DanhTinh(), loiHeThong("stat", thuMuc)};
  Loi loi = laThuMucThat(st, thuMuc);
  if (!loi) loi = chuHopLe(st, thuMuc);
  return {danhTinhCua(st), loi};
}

// The folder opened without following a link, and found to be `la`; none
// with the error otherwise.
Fd moThuMuc(const std::string& thuMuc, const DanhTinh& la, struct stat* st, Loi* loi) {
  Fd fd(::open(thuMuc.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.hopLe()) {
    *loi = errno == ELOOP ? Loi(thuMuc + " la lien ket", ELOOP) : loiHeThong("mo", thuMuc);
    return fd;
  }
  if (::fstat(fd.get(), st) != 0) {
    *loi = loiHeThong("stat", thuMuc);
  } else {
    *loi = kiemDanhTinh(danhTinhCua(*st), la, thuMuc);
  }
  // Callers test only the descriptor, so an error must leave none open.
  if (*loi) fd.reset();
  return fd;
}

// Changed through the descriptor, so that what is changed is what was
// checked.
Loi datDanhSach(const std::string& thuMuc, const DanhTinh& la) {
  struct stat st {};
  Loi loi;
  Fd fd = moThuMuc(thuMuc, la, &st, &loi);
  if (!fd.hopLe()) return loi;
  // 022 are the write bits of group and others. 0775 becomes 0755 and 01777 becomes 01755, while
  // 0700 is left untouched. Bits are only taken away, so a stricter folder stays as strict.
  if ((st.st_mode & 022) != 0 && ::fchmod(fd.get(), st.st_mode & 07755) != 0) {
    loi = loiHeThong("chmod", thuMuc);
  }
  return loi;
}

KetQua<std::vector<MucBaoVe>> lietKe(const std::string& thuMuc, const DanhTinh& la) {
  KetQua<std::vector<MucBaoVe>> kq;
  struct stat st {};
  Fd fdThuMuc = moThuMuc(thuMuc, la, &st, &kq.loi);
  if (!fdThuMuc.hopLe()) return kq;
  // On failure the descriptor still belongs to fdThuMuc.
  DIR* d = ::fdopendir(fdThuMuc.get());
  if (d == nullptr) {
    kq.loi = loiHeThong("mo thu muc", thuMuc);
    return kq;
  }
  // The listing owns the descriptor now; closedir closes it.
  int fd = fdThuMuc.release();
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    dirent* e = ::readdir(d);
    if (e == nullptr) {
      if (errno != 0) kq.loi = loiHeThong("doc thu muc", thuMuc);
      break;
    }
    std::string ten = e->d_name;
    if (ten == "." || ten == "..") continue;
    struct stat con {};
    // Looked up relative to the open folder, not by path, so the entry is one of the folder that
    // was checked. A link is described itself, not its target.
    if (::fstatat(fd, e->d_name, &con, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry deleted since readdir also ends up here: the listing stops with an error and
      // giaTri holds only part of the folder.
      kq.loi = loiHeThong("stat", noiDuongDan(thuMuc, ten));
      break;
    }
    kq.giaTri.push_back({ten, S_ISDIR(con.st_mode), S_ISLNK(con.st_mode), danhTinhCua(con)});
  }
  ::closedir(d);
  // readdir promises no order; sorting by name makes the result repeatable.
  std::sort(kq.giaTri.begin(), kq.giaTri.end(),
            [](const MucBaoVe& a, const MucBaoVe& b) { return a.ten < b.ten; });
  return kq;
}

// The entry now there must be the one listed, or a plain file in a listed
// plain file's place (a save renamed it over meanwhile), as lstat says.
Loi kiemMuc(const struct stat& st, const MucBaoVe& m, const std::string& duongDan) {
  Loi loi = kiemDanhTinh(danhTinhCua(st), m.danhTinh, duongDan);
  if (loi && laFileThuong(m) && S_ISREG(st.st_mode)) return Loi();
  return loi;
}

// Nothing is changed here, so a file with other names is only checked.
KetQua<DaLam> choKeThua(const std::string& duongDan, const MucBaoVe& m) {
  struct stat st {};
  if (::lstat(duongDan.c_str(), &st) != 0) {
    if (errno == ENOENT && laFileThuong(m)) return {DaLam::DaMat, Loi()};
    return {DaLam(), loiHeThong("stat", duongDan)};
  }
  Loi loi = kiemMuc(st, m, duongDan);
  if (!loi) loi = chuHopLe(st, duongDan);
  return {DaLam::TiepQuan, loi};
}

}  // namespace

BuocBaoVe buocBaoVeThat() {
  BuocBaoVe b;
  b.tao = [](const std::string& p) { return taoThuMuc(p, QuyenThuMuc::BaoVe); };
  b.datChu = datChu;
  b.datDanhSach = datDanhSach;
  b.danhTinhThuMuc = danhTinhThuMuc;
  b.lietKe = lietKe;
  b.choKeThua = choKeThua;
  return b;
}

}  // namespace platform
