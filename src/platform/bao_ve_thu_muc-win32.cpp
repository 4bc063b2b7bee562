#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bao_ve_thu_muc.h"
#include "platform/he_thong_win32.h"

namespace platform {
namespace {

using win32::Handle;
using win32::loiHeThong;
using win32::rong;

struct GiaiPhongLocal {
  void operator()(void* p) const { LocalFree(p); }
};

// Taking over a folder that another user made needs the right to take
// ownership, to restore files (which opens any file for its owner and list)
// and to back them up (for its identity and its entries, whatever its list
// says); an administrator holds all three, switched off until asked for.
// Without them the steps below fail with "access denied", which is the answer.
void batQuyenDacBiet() {
  HANDLE t = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &t)) return;
  Handle token(t);
  for (const wchar_t* ten : {SE_TAKE_OWNERSHIP_NAME, SE_RESTORE_NAME, SE_BACKUP_NAME}) {
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, ten, &tp.Privileges[0].Luid)) {
      AdjustTokenPrivileges(token.get(), FALSE, &tp, 0, nullptr, nullptr);
    }
  }
}

// Opens the object itself (a link, never its target) for changing its
// security; with the restore right this passes whatever its list says.
KetQua<Handle> moDeDoi(const std::string& duongDan, DWORD quyen) {
  Handle h(CreateFileW(rong(duongDan).c_str(), quyen | READ_CONTROL | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr));
  if (!h.hopLe()) return {Handle(), loiHeThong("mo", duongDan)};
  return {std::move(h), Loi()};
}

KetQua<BY_HANDLE_FILE_INFORMATION> xem(HANDLE h, const std::string& duongDan) {
  KetQua<BY_HANDLE_FILE_INFORMATION> kq;
  if (!GetFileInformationByHandle(h, &kq.giaTri)) kq.loi = loiHeThong("stat", duongDan);
  return kq;
}

DanhTinh danhTinhCua(const BY_HANDLE_FILE_INFORMATION& tt) {
  return {tt.dwVolumeSerialNumber, (uint64_t{tt.nFileIndexHigh} << 32) | tt.nFileIndexLow};
}

// A link made in a folder's place would hand our files to wherever it points.
Loi laThuMucThat(const BY_HANDLE_FILE_INFORMATION& tt, const std::string& thuMuc) {
  if ((tt.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Loi(thuMuc + " la lien ket", ERROR_CANT_ACCESS_FILE);
  }
  if ((tt.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return Loi(thuMuc + " khong phai thu muc", ERROR_DIRECTORY);
  }
  return Loi();
}

// The folder at the path, opened with `quyen`, which must be a folder that
// is not a link and, when `la` is given, be `la`.
KetQua<Handle> moThuMuc(const std::string& thuMuc, DWORD quyen, const DanhTinh* la,
                        DanhTinh* thay = nullptr) {
  KetQua<Handle> h = moDeDoi(thuMuc, quyen);
  if (h.loi) return h;
  KetQua<BY_HANDLE_FILE_INFORMATION> tt = xem(h.giaTri.get(), thuMuc);
  Loi loi = tt.loi;
  if (!loi) loi = laThuMucThat(tt.giaTri, thuMuc);
  if (!loi && la != nullptr) loi = kiemDanhTinh(danhTinhCua(tt.giaTri), *la, thuMuc);
  if (loi) return {Handle(), loi};
  if (thay != nullptr) *thay = danhTinhCua(tt.giaTri);
  return h;
}

struct SidQuanTri {
  BYTE bytes[SECURITY_MAX_SID_SIZE];
  PSID get() { return bytes; }
};

KetQua<SidQuanTri> sidQuanTri() {
  KetQua<SidQuanTri> kq;
  DWORD n = sizeof kq.giaTri.bytes;
  if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, kq.giaTri.bytes, &n)) {
    kq.loi = loiHeThong("tao SID", "Administrators");
  }
  return kq;
}

Loi datBaoMat(HANDLE h, SECURITY_INFORMATION loai, PSID chu, PACL dacl, const std::string& viec,
              const std::string& duongDan) {
  DWORD r = SetSecurityInfo(h, SE_FILE_OBJECT, loai, chu, nullptr, dacl, nullptr);
  return r == ERROR_SUCCESS ? Loi() : loiHeThong(viec, duongDan, r);
}

KetQua<DanhTinh> datChu(const std::string& thuMuc) {
  batQuyenDacBiet();
  KetQua<DanhTinh> kq;
  KetQua<Handle> h = moThuMuc(thuMuc, WRITE_OWNER, nullptr, &kq.giaTri);
  if (h.loi) return {DanhTinh(), h.loi};
  KetQua<SidQuanTri> sid = sidQuanTri();
  if (sid.loi) return {DanhTinh(), sid.loi};
  kq.loi = datBaoMat(h.giaTri.get(), OWNER_SECURITY_INFORMATION, sid.giaTri.get(), nullptr,
                     "dat chu so huu", thuMuc);
  return kq;
}

KetQua<DanhTinh> danhTinhThuMuc(const std::string& thuMuc) {
  KetQua<DanhTinh> kq;
  kq.loi = moThuMuc(thuMuc, 0, nullptr, &kq.giaTri).loi;
  return kq;
}

Loi datDanhSach(const std::string& thuMuc, const DanhTinh& la) {
  PSECURITY_DESCRIPTOR p = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(win32::kAclBaoVe, SDDL_REVISION_1, &p,
                                                            nullptr)) {
    return loiHeThong("dat quyen", thuMuc);
  }
  std::unique_ptr<void, GiaiPhongLocal> sd(p);
  BOOL coDacl = FALSE;
  BOOL macDinh = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(p, &coDacl, &dacl, &macDinh) || dacl == nullptr) {
    return loiHeThong("dat quyen", thuMuc);
  }
  KetQua<Handle> h = moThuMuc(thuMuc, WRITE_DAC, &la);
  if (h.loi) return h.loi;
  return datBaoMat(h.giaTri.get(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                   nullptr, dacl, "dat quyen", thuMuc);
}

// The entry opened must be the one listed, or a plain file in a listed plain
// file's place (a save renamed it over meanwhile), as its handle says.
Loi kiemMuc(const BY_HANDLE_FILE_INFORMATION& tt, const MucBaoVe& m, const std::string& duongDan) {
  Loi loi = kiemDanhTinh(danhTinhCua(tt), m.danhTinh, duongDan);
  const DWORD khongPhaiFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if (loi && laFileThuong(m) && (tt.dwFileAttributes & khongPhaiFile) == 0) return Loi();
  return loi;
}

// An empty list that is not protected holds exactly what the folder passes
// down. (A null list would let everyone in.)
KetQua<DaLam> choKeThua(const std::string& duongDan, const MucBaoVe& m) {
  KetQua<SidQuanTri> sid = sidQuanTri();
  if (sid.loi) return {DaLam(), sid.loi};
  alignas(DWORD) BYTE boNho[sizeof(ACL)];
  auto* dacl = reinterpret_cast<PACL>(boNho);
  if (!InitializeAcl(dacl, sizeof boNho, ACL_REVISION)) {
    return {DaLam(), loiHeThong("dat quyen", duongDan)};
  }
  // No openat here: the entry is opened by its path, and must be the one the
  // folder's listing gave.
  KetQua<Handle> h = moDeDoi(duongDan, WRITE_OWNER | WRITE_DAC);
  if (h.loi) {
    if (h.loi.ma() == ERROR_FILE_NOT_FOUND && laFileThuong(m)) return {DaLam::DaMat, Loi()};
    return {DaLam(), h.loi};
  }
  KetQua<BY_HANDLE_FILE_INFORMATION> tt = xem(h.giaTri.get(), duongDan);
  if (tt.loi) return {DaLam(), tt.loi};
  if (Loi loi = kiemMuc(tt.giaTri, m, duongDan)) return {DaLam(), loi};
  if ((tt.giaTri.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      tt.giaTri.nNumberOfLinks > 1) {
    return {DaLam::DeNguyen, Loi()};
  }
  Loi loi = datBaoMat(h.giaTri.get(),
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                          UNPROTECTED_DACL_SECURITY_INFORMATION,
                      sid.giaTri.get(), dacl, "dat quyen", duongDan);
  return {DaLam::TiepQuan, loi};
}

// Read through the folder's own handle, so that what is listed is the folder
// checked, wherever its path leads meanwhile.
KetQua<std::vector<MucBaoVe>> lietKe(const std::string& thuMuc, const DanhTinh& la) {
  KetQua<std::vector<MucBaoVe>> kq;
  KetQua<Handle> h = moThuMuc(thuMuc, FILE_LIST_DIRECTORY | SYNCHRONIZE, &la);
  if (h.loi) {
    kq.loi = h.loi;
    return kq;
  }
  std::vector<uint64_t> boNho(8192);  // 64 KiB, aligned as the entries need
  FILE_INFO_BY_HANDLE_CLASS loai = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(h.giaTri.get(), loai, boNho.data(),
                                      static_cast<DWORD>(boNho.size() * sizeof(uint64_t)))) {
      DWORD ma = GetLastError();
      if (ma != ERROR_NO_MORE_FILES) kq.loi = loiHeThong("doc thu muc", thuMuc, ma);
      break;
    }
    loai = FileIdBothDirectoryInfo;
    const auto* p = reinterpret_cast<const BYTE*>(boNho.data());
    for (;;) {
      const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(p);
      std::string ten = win32::hep(e->FileName, e->FileNameLength / sizeof(wchar_t));
      if (ten != "." && ten != "..") {
        // An entry lies on its folder's volume (a mount point is a reparse
        // point, never entered).
        kq.giaTri.push_back({ten,
                             (e->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                             (e->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
                             {la.o, static_cast<uint64_t>(e->FileId.QuadPart)}});
      }
      if (e->NextEntryOffset == 0) break;
      p += e->NextEntryOffset;
    }
  }
  std::sort(kq.giaTri.begin(), kq.giaTri.end(),
            [](const MucBaoVe& a, const MucBaoVe& b) { return a.ten < b.ten; });
  return kq;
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
