/*
 * Carries out file and folder work through POSIX calls and turns each failure into a Loi, alone or
 * inside a KetQua. Whole-file writes all pass through ghiFileTheoPhan, which opens and empties the
 * target, sets its bits, lets a callback push pieces through ghiHet, then syncs on request and
 * closes. The target is rewritten in place, so a caller who wants readers to see only the old or
 * the new content writes under a name from tenTamRieng first and then calls doiTen. Log-style
 * appending keeps its descriptor open in FileGhiNoi instead.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/he_thong_posix.h"

namespace platform {
namespace {

using posix::Fd;
using posix::loiHeThong;

Loi ghiHet(int fd, std::string_view bytes, const std::string& duongDan) {
  size_t da = 0;
  while (da < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + da, bytes.size() - da);
    if (n < 0) {
      if (errno == EINTR) continue;
      return loiHeThong("ghi", duongDan);
    }
    // write may accept less than it was offered: if 4 of 10 bytes go through, the next round
    // offers the 6 from offset 4.
    da += static_cast<size_t>(n);
  }
  return Loi();
}

}  // namespace

Loi taoThuMuc(const std::string& duongDan, QuyenThuMuc quyen) {
  (void)quyen;
  const mode_t mode = 0755;
  // Parents first, each with 0755.
  for (size_t i = 1; i < duongDan.size(); ++i) {
    // For "/a/b/c" this makes "/a", then "/a/b"; the last part is made after the loop. Starting at
    // 1 skips the leading slash, which would give an empty name.
    if (duongDan[i] != '/') continue;
    std::string cha = duongDan.substr(0, i);
    if (::mkdir(cha.c_str(), 0755) != 0 && errno != EEXIST) return loiHeThong("tao thu muc", cha);
  }
  if (::mkdir(duongDan.c_str(), mode) != 0 && errno != EEXIST) {
    return loiHeThong("tao thu muc", duongDan);
  }
  return Loi();
}

KetQua<NoiDungFile> docFile(const std::string& duongDan) {
  KetQua<NoiDungFile> kq;
  Fd fd(::open(duongDan.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    // A missing file is an answer, not a failure: no error, and tonTai is left unset.
    if (errno != ENOENT) kq.loi = loiHeThong("doc", duongDan);
    return kq;
  }
  kq.giaTri.tonTai = true;
  // Room for the whole file at once: a record of ten thousand clients is
  // three megabytes, read on every change.
  struct stat st {};
  // The size is only a hint for the reservation. Reading goes on until read returns 0, so a file
  // that grows meanwhile is still taken up to its end.
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      st.st_size < (off_t{1} << 30)) {
    kq.giaTri.bytes.reserve(static_cast<size_t>(st.st_size) + 1);
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      kq.loi = loiHeThong("doc", duongDan);
      return kq;
    }
    if (n == 0) break;
    kq.giaTri.bytes.append(buf, static_cast<size_t>(n));
  }
  return kq;
}

Loi ghiFile(const std::string& duongDan, const std::string& bytes, int quyen, bool dongBo) {
  return ghiFileTheoPhan(duongDan, quyen, dongBo, [&](const GhiPhan& ghi) { return ghi(bytes); });
}

Loi ghiFileTheoPhan(const std::string& duongDan, int quyen, bool dongBo,
                    const std::function<Loi(const GhiPhan&)>& viet) {
  Fd fd(::open(duongDan.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, quyen));
  if (fd.get() < 0) return loiHeThong("mo", duongDan);
  // open() applies the bits only to a new file; an old one may be wider.
  if (::fchmod(fd.get(), static_cast<mode_t>(quyen)) != 0) return loiHeThong("chmod", duongDan);
  if (Loi loi = viet([&](std::string_view phan) { return ghiHet(fd.get(), phan, duongDan); })) {
    return loi;
  }
  // Synced before closing, so that a rename done afterwards never puts a name on bytes that have
  // not reached the disk.
  if (dongBo && ::fsync(fd.get()) != 0) return loiHeThong("fsync", duongDan);
  // Some file systems report a failed write only at close, so its result counts too.
  if (!fd.dong()) return loiHeThong("dong", duongDan);
  return Loi();
}

Loi doiTen(const std::string& tu, const std::string& den) {
  // Replaces an existing den in one step, but only within one file system.
  if (::rename(tu.c_str(), den.c_str()) != 0) return loiHeThong("doi ten", tu + " -> " + den);
  return Loi();
}

// "/d/x" with process 812 and so 3 gives "/d/x.812.3.tmp": the same folder, as doiTen needs. The
// process number separates processes; so must differ within one.
std::string tenTamRieng(const std::string& duongDan, uint64_t so) {
  return duongDan + "." + std::to_string(::getpid()) + "." + std::to_string(so) + ".tmp";
}

Loi xoaFile(const std::string& duongDan) {
  if (::unlink(duongDan.c_str()) != 0) return loiHeThong("xoa", duongDan);
  return Loi();
}

KetQua<intptr_t> moFileDoc(const std::string& duongDan) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  Fd fd(::open(duongDan.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.hopLe()) return {-1, loiHeThong("mo", duongDan)};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    // fstat may have succeeded here, leaving errno meaningless, so the code is given: a folder or
    // device answers like a missing file.
    return {-1, loiHeThong("mo", duongDan, ENOENT)};
  }
  int co = ::fcntl(fd.get(), F_GETFL);
  if (co != -1) (void)::fcntl(fd.get(), F_SETFL, co & ~O_NONBLOCK);
  // From here the caller owns the descriptor and must close it.
  return {fd.release(), Loi()};
}

KetQua<ThongTinFile> thongTin(const std::string& duongDan) {
  struct stat st {};
  if (::stat(duongDan.c_str(), &st) != 0) return {{}, loiHeThong("stat", duongDan)};
  ThongTinFile tt;
  tt.laThuMuc = S_ISDIR(st.st_mode);
  tt.laFileThuong = S_ISREG(st.st_mode);
  tt.kichThuoc = st.st_size;
  tt.sua = st.st_mtime;
  return {tt, Loi()};
}

KetQua<DanhTinhFile> danhTinhFile(const std::string& duongDan) {
  KetQua<DanhTinhFile> kq;
  struct stat st {};
  if (::stat(duongDan.c_str(), &st) != 0) {
    if (errno != ENOENT) kq.loi = loiHeThong("stat", duongDan);
    return kq;
  }
  constexpr int64_t kTy = 1000000000;
  kq.giaTri.tonTai = true;
  kq.giaTri.thietBi = static_cast<uint64_t>(st.st_dev);
  kq.giaTri.soFile = static_cast<uint64_t>(st.st_ino);
  kq.giaTri.kichThuoc = st.st_size;
  kq.giaTri.suaNano = static_cast<int64_t>(st.st_mtim.tv_sec) * kTy + st.st_mtim.tv_nsec;
  // The change time moves even when a program sets the modification time back.
  kq.giaTri.doiNano = static_cast<int64_t>(st.st_ctim.tv_sec) * kTy + st.st_ctim.tv_nsec;
  return kq;
}

KetQua<std::vector<MucThuMuc>> lietKeThuMuc(const std::string& duongDan) {
  KetQua<std::vector<MucThuMuc>> kq;
  DIR* d = ::opendir(duongDan.c_str());
  if (d == nullptr) {
    kq.loi = loiHeThong("mo thu muc", duongDan);
    return kq;
  }
  for (;;) {
    // readdir returns null both at the end and on failure; only errno, cleared first, tells them
    // apart.
    errno = 0;
    dirent* e = ::readdir(d);
    if (e == nullptr) {
      if (errno != 0) kq.loi = loiHeThong("doc thu muc", duongDan);
      break;
    }
    std::string ten = e->d_name;
    if (ten == "." || ten == "..") continue;
    bool laThuMuc = e->d_type == DT_DIR;
    bool laLienKet = e->d_type == DT_LNK;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st {};
      laLienKet = ::lstat((duongDan + "/" + ten).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    // For a link, laThuMuc describes its target: a link to a folder has both flags set, a dangling
    // one only laLienKet.
    if (e->d_type == DT_UNKNOWN || laLienKet) {
      struct stat st {};
      laThuMuc = ::stat((duongDan + "/" + ten).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    kq.giaTri.push_back({ten, laThuMuc, laLienKet});
  }
  ::closedir(d);
  std::sort(kq.giaTri.begin(), kq.giaTri.end(),
            [](const MucThuMuc& a, const MucThuMuc& b) { return a.ten < b.ten; });
  return kq;
}

KetQua<FileGhiNoi> FileGhiNoi::mo(const std::string& duongDan, int quyen) {
  KetQua<FileGhiNoi> kq;
  // O_APPEND puts each write at the file's current end, even when another process has added to it.
  int fd = ::open(duongDan.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, quyen);
  if (fd < 0) {
    kq.loi = loiHeThong("mo", duongDan);
    return kq;
  }
  kq.giaTri.handle_ = fd;
  return kq;
}

Loi FileGhiNoi::ghi(const std::string& bytes) {
  if (handle_ < 0) return Loi("file chua mo");
  return ghiHet(static_cast<int>(handle_), bytes, "nhat ky");
}

void FileGhiNoi::dong() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

}  // namespace platform
