#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/process.h"

extern char** environ;

namespace platform {
namespace {

// The one place where an errno becomes our error text.
Loi loiHeThong(const std::string& viec, int so = errno) {
  return Loi(viec + ": " + std::strerror(so), so);
}

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { dong(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    dong();
    fd_ = fd;
  }
  void dong() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Both ends close on exec, so a child started at the same moment by another
// task never holds our write end (which would keep us waiting for its end).
struct Ong {
  Fd doc;
  Fd ghi;
};

// Keeps a pipe end away from 0..2, which the child's standard handles take.
Loi tranhSoChuan(Fd& fd) {
  if (fd.get() > 2) return Loi();
  int moi = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
  if (moi < 0) return loiHeThong("tao ong");
  fd.reset(moi);
  return Loi();
}

Loi taoOng(Ong& ong) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return loiHeThong("tao ong");
  ong.doc.reset(fds[0]);
  ong.ghi.reset(fds[1]);
  if (Loi loi = tranhSoChuan(ong.doc)) return loi;
  return tranhSoChuan(ong.ghi);
}

// Owns the spawn settings for one start.
class ThietLapKhoiChay {
 public:
  ThietLapKhoiChay() {
    posix_spawn_file_actions_init(&viec_);
    posix_spawnattr_init(&thuocTinh_);
  }
  ~ThietLapKhoiChay() {
    posix_spawn_file_actions_destroy(&viec_);
    posix_spawnattr_destroy(&thuocTinh_);
  }
  ThietLapKhoiChay(const ThietLapKhoiChay&) = delete;
  ThietLapKhoiChay& operator=(const ThietLapKhoiChay&) = delete;

  // Standard input empty, output into the pipe, nothing else inherited, and
  // signal settings back to their defaults (ours may ignore SIGPIPE).
  void datLuong(int ghi, bool gopLoi) {
    posix_spawn_file_actions_adddup2(&viec_, ghi, 1);
    if (gopLoi) {
      posix_spawn_file_actions_adddup2(&viec_, ghi, 2);
    } else {
      posix_spawn_file_actions_addopen(&viec_, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&viec_, 0, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&viec_, 3);
#endif
    sigset_t tatCa;
    sigset_t rong;
    sigfillset(&tatCa);
    sigemptyset(&rong);
    posix_spawnattr_setsigdefault(&thuocTinh_, &tatCa);
    posix_spawnattr_setsigmask(&thuocTinh_, &rong);
    posix_spawnattr_setflags(&thuocTinh_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }

  const posix_spawn_file_actions_t* viec() const { return &viec_; }
  const posix_spawnattr_t* thuocTinh() const { return &thuocTinh_; }

 private:
  posix_spawn_file_actions_t viec_;
  posix_spawnattr_t thuocTinh_;
};

KetQua<pid_t> khoiChay(const std::string& chuongTrinh, const std::vector<std::string>& thamSo,
                       int ghi, bool gopLoi) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(chuongTrinh.c_str()));
  for (const std::string& s : thamSo) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);

  ThietLapKhoiChay tl;
  tl.datLuong(ghi, gopLoi);
  pid_t pid = -1;
  // posix_spawnp searches PATH only for a name without a slash.
  int so =
      ::posix_spawnp(&pid, chuongTrinh.c_str(), tl.viec(), tl.thuocTinh(), argv.data(), environ);
  if (so != 0) return {-1, loiHeThong("khong chay duoc " + chuongTrinh, so)};
  return {pid, Loi()};
}

Loi docHet(int fd, std::string& ra) {
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return loiHeThong("doc ong");
    }
    if (n == 0) return Loi();
    ra.append(buf, static_cast<size_t>(n));
  }
}

Loi choKetThuc(pid_t pid) {
  int trangThai = 0;
  while (::waitpid(pid, &trangThai, 0) < 0) {
    if (errno != EINTR) return loiHeThong("cho chuong trinh");
  }
  if (WIFEXITED(trangThai)) {
    int ma = WEXITSTATUS(trangThai);
    if (ma == 0) return Loi();
    return Loi("exit status " + std::to_string(ma), ma);
  }
  if (WIFSIGNALED(trangThai)) {
    return Loi("bi dung boi tin hieu " + std::to_string(WTERMSIG(trangThai)));
  }
  return Loi("ket thuc bat thuong");
}

}  // namespace

KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                    const std::vector<std::string>& thamSo, CachChay cach) {
  KetQua<std::string> kq;
  Ong ong;
  if ((kq.loi = taoOng(ong))) return kq;
  KetQua<pid_t> con = khoiChay(chuongTrinh, thamSo, ong.ghi.get(), cach.gopLoi);
  if ((kq.loi = con.loi)) return kq;
  // Only the child may hold the write end now, so the pipe ends with it.
  ong.ghi.dong();
  Loi loiDoc = docHet(ong.doc.get(), kq.giaTri);
  ong.doc.dong();
  kq.loi = choKetThuc(con.giaTri);
  if (!kq.loi) kq.loi = loiDoc;
  return kq;
}

}  // namespace platform
