#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/he_thong_posix.h"
#include "platform/process.h"
#include "platform/process_gioi_han.h"

extern char** environ;

namespace platform {
namespace {

using posix::Fd;
using posix::loiHeThong;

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
  if (moi < 0) return loiHeThong("tao", "ong");
  fd.reset(moi);
  return Loi();
}

Loi taoOng(Ong& ong, size_t co) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return loiHeThong("tao", "ong");
  ong.doc.reset(fds[0]);
  ong.ghi.reset(fds[1]);
  // Only a hint: a pipe past the user's limit stays as it is.
  if (co > GioiHanChay::kOngNho) (void)::fcntl(fds[0], F_SETPIPE_SZ, static_cast<int>(co));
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
    // A process group of its own, so that at a limit the child is ended
    // together with everything it started.
    posix_spawnattr_setpgroup(&thuocTinh_, 0);
    posix_spawnattr_setflags(
        &thuocTinh_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  }

  const posix_spawn_file_actions_t* viec() const { return &viec_; }
  const posix_spawnattr_t* thuocTinh() const { return &thuocTinh_; }

 private:
  posix_spawn_file_actions_t viec_;
  posix_spawnattr_t thuocTinh_;
};

KetQua<pid_t> khoiChay(const std::string& chuongTrinh, const std::vector<std::string>& thamSo,
                       int ghi, CachChay cach) {
  // A name without a slash is searched on PATH, system tools too: here they
  // are development stand-ins.
  const std::string& ungDung = chuongTrinh;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(chuongTrinh.c_str()));
  for (const std::string& s : thamSo) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);

  ThietLapKhoiChay tl;
  tl.datLuong(ghi, cach.gopLoi);
  pid_t pid = -1;
  // posix_spawnp searches PATH only for a name without a slash.
  int so = ::posix_spawnp(&pid, ungDung.c_str(), tl.viec(), tl.thuocTinh(), argv.data(), environ);
  if (so != 0) return {-1, loiHeThong("khong chay duoc", chuongTrinh, so)};
  return {pid, Loi()};
}

// The started child, waited for once: its status is kept from the first wait
// that saw it end.
class Con {
 public:
  explicit Con(pid_t pid) : pid_(pid) {}
  Con(const Con&) = delete;
  Con& operator=(const Con&) = delete;

  // True once the child has ended (or cannot be waited for); never blocks.
  bool daKetThuc() { return cho(WNOHANG); }

  // Waits until the child ends or han passes; true when it has ended.
  // A child that has just closed its output usually ends at once: the first
  // looks come soon after each other.
  bool choDen(DongHo::time_point han) {
    std::chrono::microseconds nhip(100);
    while (!daKetThuc()) {
      auto conLai = han - DongHo::now();
      if (conLai <= DongHo::duration::zero()) return false;
      std::this_thread::sleep_for(std::min<DongHo::duration>(conLai, nhip));
      nhip = std::min<std::chrono::microseconds>(nhip * 2, std::chrono::milliseconds(10));
    }
    return true;
  }

  // Ends the child and every process of its group, then waits a little for
  // its end. A child stuck in the kernel is left behind rather than waited
  // for without end.
  void ketThucCay() {
    if (daKetThuc()) return;
    ::kill(-pid_, SIGKILL);
    choDen(DongHo::now() + std::chrono::milliseconds(kGiaHanDocMs));
  }

  // Waits for the end, then its status as our error value.
  Loi ketQua() {
    cho(0);
    if (loi_) return loi_;
    if (WIFEXITED(trangThai_)) {
      int ma = WEXITSTATUS(trangThai_);
      if (ma == 0) return Loi();
      return Loi("exit status " + std::to_string(ma), ma);
    }
    if (WIFSIGNALED(trangThai_)) {
      return Loi("bi dung boi tin hieu " + std::to_string(WTERMSIG(trangThai_)));
    }
    return Loi("ket thuc bat thuong");
  }

 private:
  bool cho(int co) {
    while (!xong_) {
      pid_t r = ::waitpid(pid_, &trangThai_, co);
      if (r == pid_) xong_ = true;
      if (r < 0 && errno != EINTR) {
        loi_ = loiHeThong("cho", "chuong trinh");
        xong_ = true;
      }
      if (r == 0) return false;
    }
    return true;
  }

  pid_t pid_;
  bool xong_ = false;
  int trangThai_ = 0;
  Loi loi_;
};

// How long to wait for output before looking at the child again.
int thoiGianCho(DongHo::time_point han) {
  constexpr int64_t kNhipMs = 50;
  auto conLai = std::chrono::duration_cast<std::chrono::milliseconds>(han - DongHo::now());
  return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(kNhipMs, conLai.count())));
}

// Reads until the pipe ends, or until the grace after the child's end runs
// out (a process the child left behind may keep the pipe open), or until a
// limit is reached.
LyDoDung docDauRa(int fd, Con& con, const GioiHanChay& gh, std::string& ra, Loi& loi) {
  char buf[GioiHanChay::kMoiLanDoc];
  std::optional<DongHo::time_point> han;  // set when the child has ended
  for (;;) {
    if (!han && con.daKetThuc()) {
      han = std::min(DongHo::now() + gh.giaHanDoc, gh.hanChot);
    }
    if (han && DongHo::now() >= *han) return LyDoDung::HetOng;
    if (!han && DongHo::now() >= gh.hanChot) return LyDoDung::HetGio;
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, thoiGianCho(han ? *han : gh.hanChot));
    if (n < 0 && errno != EINTR) {
      loi = loiHeThong("doc", "ong");
      return LyDoDung::LoiDoc;
    }
    if (n <= 0) continue;
    ssize_t k = ::read(fd, buf, std::min(sizeof buf, gh.dauRa - ra.size() + 1));
    if (k < 0) {
      if (errno == EINTR) continue;
      loi = loiHeThong("doc", "ong");
      return LyDoDung::LoiDoc;
    }
    if (k == 0) return LyDoDung::HetOng;
    ra.append(buf, static_cast<size_t>(k));
    if (ra.size() > gh.dauRa) {
      ra.resize(gh.dauRa);
      return LyDoDung::QuaDauRa;
    }
  }
}

}  // namespace

KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                    const std::vector<std::string>& thamSo, CachChay cach) {
  KetQua<std::string> kq;
  const GioiHanChay gh(cach);
  Ong ong;
  if ((kq.loi = taoOng(ong, gh.coOng))) return kq;
  KetQua<pid_t> conPid = khoiChay(chuongTrinh, thamSo, ong.ghi.get(), cach);
  if ((kq.loi = conPid.loi)) return kq;
  // Only the child (and what it starts) may hold the write end now.
  (void)ong.ghi.dong();
  Con con(conPid.giaTri);
  Loi loiDoc;
  kq.giaTri.reserve(std::min(cach.duKienDauRa, gh.dauRa + 1));
  LyDoDung lyDo = docDauRa(ong.doc.get(), con, gh, kq.giaTri, loiDoc);
  (void)ong.doc.dong();
  // A child that closed its output may still run.
  if (lyDo == LyDoDung::HetOng || lyDo == LyDoDung::LoiDoc) {
    if (!con.choDen(gh.hanChot)) lyDo = LyDoDung::HetGio;
  }
  if (Loi loi = gh.loiVuot(lyDo, chuongTrinh)) {
    con.ketThucCay();
    kq.loi = loi;
    return kq;
  }
  kq.loi = con.ketQua();
  if (!kq.loi) kq.loi = loiDoc;
  return kq;
}

}  // namespace platform
