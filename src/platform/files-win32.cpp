#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/he_thong_win32.h"
#include "platform/paths.h"

namespace platform {
namespace {

using win32::Handle;
using win32::kAclBaoVe;
using win32::loiHeThong;
using win32::rong;

struct GiaiPhongLocal {
  void operator()(void* p) const { LocalFree(p); }
};
using BoNhoLocal = std::unique_ptr<void, GiaiPhongLocal>;

// Closes a FindFirstFileW search when it goes out of scope.
class TimKiem {
 public:
  explicit TimKiem(HANDLE h) : h_(h) {}
  ~TimKiem() {
    if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
  }
  TimKiem(const TimKiem&) = delete;
  TimKiem& operator=(const TimKiem&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

Loi ghiHet(HANDLE h, std::string_view bytes, const std::string& duongDan) {
  size_t da = 0;
  while (da < bytes.size()) {
    DWORD phan = static_cast<DWORD>(std::min<size_t>(bytes.size() - da, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(h, bytes.data() + da, phan, &n, nullptr)) return loiHeThong("ghi", duongDan);
    da += n;
  }
  return Loi();
}

bool laThuMucCoSan(const std::wstring& duongDan) {
  DWORD a = GetFileAttributesW(duongDan.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool laPhanCach(char c) { return c == '\\' || c == '/'; }

// Length of the part of a path that names no folder to create: "C:\",
// "\\server\share\" or "\\?\C:\".
size_t doDaiGoc(const std::string& p) {
  if (p.size() >= 2 && laPhanCach(p[0]) && laPhanCach(p[1])) {
    size_t phanCach = 0;
    for (size_t i = 2; i < p.size(); ++i) {
      if (laPhanCach(p[i]) && ++phanCach == 2) return i + 1;
      // "\\?\C:\" and "\\.\C:\": the drive follows the prefix.
      if (phanCach == 1 && p[i] == ':') return std::min(p.size(), i + 2);
    }
    return p.size();
  }
  if (p.size() >= 2 && p[1] == ':') return p.size() > 2 && laPhanCach(p[2]) ? 3 : 2;
  return laPhanCach(p[0]) ? 1 : 0;
}

// A file that another program holds open (a backup agent, a virus scanner)
// answers a rename with one of these for as long as it holds it.
bool laBiGiu(DWORD ma) {
  return ma == ERROR_ACCESS_DENIED || ma == ERROR_SHARING_VIOLATION || ma == ERROR_LOCK_VIOLATION;
}
constexpr int kLanThuDoiTen = 10;  // 100 ms apart

// FILETIME counts 100 ns steps from 1601-01-01.
int64_t unixGiay(const FILETIME& ft) {
  int64_t t = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return (t - 116444736000000000LL) / 10000000;
}

// The same in nanoseconds since 1970, keeping the 100 ns steps.
int64_t unixNano(const FILETIME& ft) {
  int64_t t = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return (t - 116444736000000000LL) * 100;
}

}  // namespace

Loi taoThuMuc(const std::string& duongDan, QuyenThuMuc quyen) {
  if (duongDan.empty()) return Loi("tao thu muc: duong dan rong");
  // Parents first, with the access list they inherit.
  for (size_t i = doDaiGoc(duongDan); i < duongDan.size(); ++i) {
    if (!laPhanCach(duongDan[i])) continue;
    std::string cha = duongDan.substr(0, i);
    std::wstring w = rong(cha);
    if (!CreateDirectoryW(w.c_str(), nullptr)) {
      DWORD ma = GetLastError();
      // A root or a folder we may not write into can answer "access denied"
      // although it exists.
      if (ma != ERROR_ALREADY_EXISTS && !laThuMucCoSan(w))
        return loiHeThong("tao thu muc", cha, ma);
    }
  }
  SECURITY_ATTRIBUTES sa{};
  BoNhoLocal sd;
  if (quyen == QuyenThuMuc::BaoVe) {
    PSECURITY_DESCRIPTOR p = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAclBaoVe, SDDL_REVISION_1, &p,
                                                              nullptr)) {
      return loiHeThong("tao thu muc", duongDan);
    }
    sd.reset(p);
    sa.nLength = sizeof sa;
    sa.lpSecurityDescriptor = p;
  }
  std::wstring w = rong(duongDan);
  if (!CreateDirectoryW(w.c_str(), sd ? &sa : nullptr)) {
    DWORD ma = GetLastError();
    if (ma != ERROR_ALREADY_EXISTS) return loiHeThong("tao thu muc", duongDan, ma);
  }
  return Loi();
}

KetQua<NoiDungFile> docFile(const std::string& duongDan) {
  KetQua<NoiDungFile> kq;
  Handle h(CreateFileW(rong(duongDan).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.hopLe()) {
    DWORD ma = GetLastError();
    // Either the file or a folder on its way is missing.
    if (ma != ERROR_FILE_NOT_FOUND && ma != ERROR_PATH_NOT_FOUND) {
      kq.loi = loiHeThong("doc", duongDan, ma);
    }
    return kq;
  }
  kq.giaTri.tonTai = true;
  // Room for the whole file at once: a record of ten thousand clients is
  // three megabytes, read on every change.
  LARGE_INTEGER co{};
  if (GetFileSizeEx(h.get(), &co) && co.QuadPart > 0 && co.QuadPart < (int64_t{1} << 30)) {
    kq.giaTri.bytes.reserve(static_cast<size_t>(co.QuadPart) + 1);
  }
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) {
      kq.loi = loiHeThong("doc", duongDan);
      return kq;
    }
    if (n == 0) break;
    kq.giaTri.bytes.append(buf, n);
  }
  return kq;
}

Loi ghiFile(const std::string& duongDan, const std::string& bytes, int quyen, bool dongBo) {
  return ghiFileTheoPhan(duongDan, quyen, dongBo, [&](const GhiPhan& ghi) { return ghi(bytes); });
}

Loi ghiFileTheoPhan(const std::string& duongDan, int /*quyen*/, bool dongBo,
                    const std::function<Loi(const GhiPhan&)>& viet) {
  // No permission bits on Windows: the file takes the access list of its
  // folder (the data folder's is protected).
  Handle h(CreateFileW(rong(duongDan).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.hopLe()) return loiHeThong("mo", duongDan);
  if (Loi loi = viet([&](std::string_view phan) { return ghiHet(h.get(), phan, duongDan); })) {
    return loi;
  }
  if (dongBo && !FlushFileBuffers(h.get())) return loiHeThong("flush", duongDan);
  if (!h.dong()) return loiHeThong("dong", duongDan);
  return Loi();
}

Loi doiTen(const std::string& tu, const std::string& den) {
  std::wstring wTu = rong(tu);
  std::wstring wDen = rong(den);
  DWORD ma = 0;
  for (int lan = 0; lan < kLanThuDoiTen; ++lan) {
    if (lan > 0) Sleep(100);
    if (MoveFileExW(wTu.c_str(), wDen.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return Loi();
    }
    ma = GetLastError();
    if (!laBiGiu(ma)) break;
  }
  return loiHeThong("doi ten", tu + " -> " + den, ma);
}

std::string tenTamRieng(const std::string& duongDan, uint64_t so) {
  return duongDan + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(so) + ".tmp";
}

Loi xoaFile(const std::string& duongDan) {
  if (!DeleteFileW(rong(duongDan).c_str())) return loiHeThong("xoa", duongDan);
  return Loi();
}

KetQua<intptr_t> moFileDoc(const std::string& duongDan) {
  Handle h(CreateFileW(rong(duongDan).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h.hopLe()) return {-1, loiHeThong("mo", duongDan)};
  // A device name (CON, a pipe) opens a device, not a file on the disk.
  if (GetFileType(h.get()) != FILE_TYPE_DISK) {
    return {-1, loiHeThong("mo", duongDan, ERROR_FILE_NOT_FOUND)};
  }
  return {reinterpret_cast<intptr_t>(h.release()), Loi()};
}

KetQua<ThongTinFile> thongTin(const std::string& duongDan) {
  WIN32_FILE_ATTRIBUTE_DATA a{};
  if (!GetFileAttributesExW(rong(duongDan).c_str(), GetFileExInfoStandard, &a)) {
    return {{}, loiHeThong("stat", duongDan)};
  }
  ThongTinFile tt;
  tt.laThuMuc = (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  tt.laFileThuong = !tt.laThuMuc && (a.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  tt.kichThuoc = (static_cast<int64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  tt.sua = unixGiay(a.ftLastWriteTime);
  return {tt, Loi()};
}

KetQua<DanhTinhFile> danhTinhFile(const std::string& duongDan) {
  KetQua<DanhTinhFile> kq;
  // No access asked: the identity is read even while another program holds
  // the file, and the open never keeps anyone from replacing it.
  Handle h(CreateFileW(rong(duongDan).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.hopLe()) {
    DWORD ma = GetLastError();
    if (ma != ERROR_FILE_NOT_FOUND && ma != ERROR_PATH_NOT_FOUND) {
      kq.loi = loiHeThong("stat", duongDan, ma);
    }
    return kq;
  }
  BY_HANDLE_FILE_INFORMATION tt{};
  if (!GetFileInformationByHandle(h.get(), &tt)) {
    kq.loi = loiHeThong("stat", duongDan);
    return kq;
  }
  kq.giaTri.tonTai = true;
  kq.giaTri.thietBi = tt.dwVolumeSerialNumber;
  kq.giaTri.soFile = (static_cast<uint64_t>(tt.nFileIndexHigh) << 32) | tt.nFileIndexLow;
  kq.giaTri.kichThuoc = (static_cast<int64_t>(tt.nFileSizeHigh) << 32) | tt.nFileSizeLow;
  kq.giaTri.suaNano = unixNano(tt.ftLastWriteTime);
  kq.giaTri.doiNano = unixNano(tt.ftCreationTime);
  return kq;
}

KetQua<std::vector<MucThuMuc>> lietKeThuMuc(const std::string& duongDan) {
  KetQua<std::vector<MucThuMuc>> kq;
  WIN32_FIND_DATAW d{};
  TimKiem tim(FindFirstFileW(rong(noiDuongDan(duongDan, "*")).c_str(), &d));
  if (tim.get() == INVALID_HANDLE_VALUE) {
    DWORD ma = GetLastError();
    // A drive's root may hold nothing at all, not even "." and "..".
    if (ma != ERROR_FILE_NOT_FOUND) kq.loi = loiHeThong("mo thu muc", duongDan, ma);
    return kq;
  }
  do {
    std::string ten = win32::hep(d.cFileName);
    if (ten == "." || ten == "..") continue;
    kq.giaTri.push_back({ten, (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                         (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  } while (FindNextFileW(tim.get(), &d));
  DWORD ma = GetLastError();
  if (ma != ERROR_NO_MORE_FILES) kq.loi = loiHeThong("doc thu muc", duongDan, ma);
  std::sort(kq.giaTri.begin(), kq.giaTri.end(),
            [](const MucThuMuc& a, const MucThuMuc& b) { return a.ten < b.ten; });
  return kq;
}

KetQua<FileGhiNoi> FileGhiNoi::mo(const std::string& duongDan, int /*quyen*/) {
  KetQua<FileGhiNoi> kq;
  // FILE_APPEND_DATA alone: every write lands at the end. Others may read,
  // and may rename the file while it is open (the log's turnover).
  HANDLE h = CreateFileW(rong(duongDan).c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    kq.loi = loiHeThong("mo", duongDan);
    return kq;
  }
  kq.giaTri.handle_ = reinterpret_cast<intptr_t>(h);
  return kq;
}

Loi FileGhiNoi::ghi(const std::string& bytes) {
  if (handle_ == -1) return Loi("file chua mo");
  return ghiHet(reinterpret_cast<HANDLE>(handle_), bytes, "nhat ky");
}

void FileGhiNoi::dong() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

}  // namespace platform
