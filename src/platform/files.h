// The file system as the core needs it. Paths are UTF-8 texts; each platform
// file turns its OS errors into our error texts in one place. The core calls
// these through MoiTruong (platform/moi_truong.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loi.h"

namespace platform {

enum class QuyenThuMuc {
  ThuongLe,  // 0755
  BaoVe,     // holds private keys: on Windows a protected access list (only
             // SYSTEM and Administrators, inherited by everything inside);
             // on POSIX 0755 too, the files' own 0600 bits keep them private
};

// Creates the folder with any missing parents. An existing folder is fine.
Loi taoThuMuc(const std::string& duongDan, QuyenThuMuc quyen = QuyenThuMuc::ThuongLe);

struct NoiDungFile {
  bool tonTai = false;  // false: the file does not exist (not an error)
  std::string bytes;
};
// Reads a whole file. A missing file is tonTai == false with no error.
KetQua<NoiDungFile> docFile(const std::string& duongDan);

// Writes bytes as the whole file, creating it or cutting it to nothing first,
// with the permission bits given where the platform has them. With dongBo the
// data is flushed to the disk before the file is closed.
Loi ghiFile(const std::string& duongDan, const std::string& bytes, int quyen, bool dongBo);

// Hands one piece of a file's text to the file; the first error ends it.
using GhiPhan = std::function<Loi(std::string_view)>;
// As ghiFile, for a text written piece by piece rather than built whole
// first: viet hands every piece to the GhiPhan it is given, in order, and
// returns the first error, its own or a write's. Nothing is flushed or
// closed before viet returns; on an error the file is left as far as it got.
Loi ghiFileTheoPhan(const std::string& duongDan, int quyen, bool dongBo,
                    const std::function<Loi(const GhiPhan&)>& viet);

// Renames, replacing the target if it exists. On Windows a target held open
// by another program (a backup agent, a virus scanner) is tried again for
// about a second before the rename fails.
Loi doiTen(const std::string& tu, const std::string& den);

// A name beside duongDan for a temporary file: duongDan, ".", this process's
// id, ".", so, ".tmp". No other call uses it at the same time as long as the
// process never gives the same so twice (MoiTruongThat counts them).
std::string tenTamRieng(const std::string& duongDan, uint64_t so);

// Deletes a file. A missing file is an error too.
Loi xoaFile(const std::string& duongDan);

// Opens a file for reading only. Others may still read, rename and delete it
// while it is open, so that a slow download never keeps the administrator
// from replacing the file. Gives the descriptor (a HANDLE on Windows), which
// the caller owns and closes. Anything but a regular file (a FIFO, a device,
// a socket) is refused as not found, without waiting on it.
KetQua<intptr_t> moFileDoc(const std::string& duongDan);

struct ThongTinFile {
  bool laThuMuc = false;
  bool laFileThuong = false;  // a regular file: not a folder, FIFO, device or socket
  int64_t kichThuoc = 0;
  int64_t sua = 0;  // modification time, Unix seconds
};
KetQua<ThongTinFile> thongTin(const std::string& duongDan);

// What tells one version of a file from another without reading it: the
// file itself (device and inode on POSIX; volume serial and file ID on
// Windows), its size and its times in nanoseconds since 1970 (on POSIX the
// last write and the last status change; on Windows the last write and the
// creation, in 100 ns steps). A replace by rename gives another file, so
// another identity, as long as the replaced file is still there when the new
// one is created.
struct DanhTinhFile {
  bool tonTai = false;  // false: the file does not exist (not an error)
  uint64_t thietBi = 0;
  uint64_t soFile = 0;
  int64_t kichThuoc = 0;
  int64_t suaNano = 0;
  int64_t doiNano = 0;
  bool operator==(const DanhTinhFile& o) const {
    return tonTai == o.tonTai && thietBi == o.thietBi && soFile == o.soFile &&
           kichThuoc == o.kichThuoc && suaNano == o.suaNano && doiNano == o.doiNano;
  }
  bool operator!=(const DanhTinhFile& o) const { return !(*this == o); }
};
// The identity of the file at duongDan, following links. A missing file is
// tonTai == false with no error.
KetQua<DanhTinhFile> danhTinhFile(const std::string& duongDan);

struct MucThuMuc {
  std::string ten;
  bool laThuMuc = false;   // a link to a folder counts as one
  bool laLienKet = false;  // a symbolic link, or on Windows any reparse point
};
// The folder's entries (without "." and ".."), sorted by name byte by byte.
// On a read error the entries read so far are returned with the error.
KetQua<std::vector<MucThuMuc>> lietKeThuMuc(const std::string& duongDan);

// A file opened for appending; closed by its destructor.
class FileGhiNoi {
 public:
  FileGhiNoi() = default;
  ~FileGhiNoi() { dong(); }
  FileGhiNoi(const FileGhiNoi&) = delete;
  FileGhiNoi& operator=(const FileGhiNoi&) = delete;
  FileGhiNoi(FileGhiNoi&& o) noexcept : handle_(o.handle_) { o.handle_ = -1; }
  FileGhiNoi& operator=(FileGhiNoi&& o) noexcept {
    if (this != &o) {
      dong();
      handle_ = o.handle_;
      o.handle_ = -1;
    }
    return *this;
  }

  // Opens for appending, created with the permission bits when missing.
  static KetQua<FileGhiNoi> mo(const std::string& duongDan, int quyen);

  bool dangMo() const { return handle_ != -1; }
  Loi ghi(const std::string& bytes);
  void dong();

 private:
  intptr_t handle_ = -1;  // the descriptor or HANDLE; -1 when closed
};

}  // namespace platform
