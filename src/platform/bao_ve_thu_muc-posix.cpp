#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/bao_ve_thu_muc.h"

namespace platform {
namespace {

Loi loiHeThong(const std::string& viec, const std::string& duongDan, int so = errno) {
  return Loi(viec + " " + duongDan + ": " + std::strerror(so), so);
}

// Someone else's file could be read or replaced by them: only this user's
// and root's are taken.
Loi chuHopLe(const struct stat& st, const std::string& duongDan) {
  if (st.st_uid == ::geteuid() || st.st_uid == 0) return Loi();
  return Loi(duongDan + " thuoc nguoi dung khac (uid " + std::to_string(st.st_uid) + ")", EPERM);
}

Loi datChu(const std::string& thuMuc) {
  struct stat st {};
  if (::lstat(thuMuc.c_str(), &st) != 0) return loiHeThong("stat", thuMuc);
  if (S_ISLNK(st.st_mode)) return Loi(thuMuc + " la lien ket", ELOOP);
  if (!S_ISDIR(st.st_mode)) return Loi(thuMuc + " khong phai thu muc", ENOTDIR);
  return chuHopLe(st, thuMuc);
}

// Opened without following a link, so that what is changed is what was
// checked.
Loi datDanhSach(const std::string& thuMuc) {
  int fd = ::open(thuMuc.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return loiHeThong("mo", thuMuc);
  struct stat st {};
  Loi loi;
  if (::fstat(fd, &st) != 0) {
    loi = loiHeThong("stat", thuMuc);
  } else if ((st.st_mode & 022) != 0 && ::fchmod(fd, st.st_mode & 07755) != 0) {
    loi = loiHeThong("chmod", thuMuc);
  }
  ::close(fd);
  return loi;
}

Loi choKeThua(const std::string& duongDan) {
  struct stat st {};
  if (::lstat(duongDan.c_str(), &st) != 0) return loiHeThong("stat", duongDan);
  return chuHopLe(st, duongDan);
}

}  // namespace

BuocBaoVe buocBaoVeThat() {
  BuocBaoVe b;
  b.tao = [](const std::string& p) { return taoThuMuc(p, QuyenThuMuc::BaoVe); };
  b.datChu = datChu;
  b.datDanhSach = datDanhSach;
  b.lietKe = lietKeThuMuc;
  b.choKeThua = choKeThua;
  return b;
}

}  // namespace platform
