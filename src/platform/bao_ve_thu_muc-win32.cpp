#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <string>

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
// ownership and to restore files (which opens any file for its owner and
// list); an administrator holds both, switched off until asked for. Without
// them the steps below fail with "access denied", which is the answer.
void batQuyenDacBiet() {
  HANDLE t = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &t)) return;
  Handle token(t);
  for (const wchar_t* ten : {SE_TAKE_OWNERSHIP_NAME, SE_RESTORE_NAME}) {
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
  Handle h(CreateFileW(rong(duongDan).c_str(), quyen | READ_CONTROL,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr));
  if (!h.hopLe()) return {Handle(), loiHeThong("mo", duongDan)};
  return {std::move(h), Loi()};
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

Loi datChu(const std::string& thuMuc) {
  batQuyenDacBiet();
  KetQua<Handle> h = moDeDoi(thuMuc, WRITE_OWNER);
  if (h.loi) return h.loi;
  BY_HANDLE_FILE_INFORMATION tt{};
  if (!GetFileInformationByHandle(h.giaTri.get(), &tt)) return loiHeThong("stat", thuMuc);
  // A link made in its place would hand our files to wherever it points.
  if ((tt.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Loi(thuMuc + " la lien ket", ERROR_CANT_ACCESS_FILE);
  }
  if ((tt.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return Loi(thuMuc + " khong phai thu muc", ERROR_DIRECTORY);
  }
  KetQua<SidQuanTri> sid = sidQuanTri();
  if (sid.loi) return sid.loi;
  return datBaoMat(h.giaTri.get(), OWNER_SECURITY_INFORMATION, sid.giaTri.get(), nullptr,
                   "dat chu so huu", thuMuc);
}

Loi datDanhSach(const std::string& thuMuc) {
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
  KetQua<Handle> h = moDeDoi(thuMuc, WRITE_DAC);
  if (h.loi) return h.loi;
  return datBaoMat(h.giaTri.get(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                   nullptr, dacl, "dat quyen", thuMuc);
}

// An empty list that is not protected holds exactly what the folder passes
// down. (A null list would let everyone in.)
Loi choKeThua(const std::string& duongDan) {
  KetQua<SidQuanTri> sid = sidQuanTri();
  if (sid.loi) return sid.loi;
  alignas(DWORD) BYTE boNho[sizeof(ACL)];
  auto* dacl = reinterpret_cast<PACL>(boNho);
  if (!InitializeAcl(dacl, sizeof boNho, ACL_REVISION)) return loiHeThong("dat quyen", duongDan);
  KetQua<Handle> h = moDeDoi(duongDan, WRITE_OWNER | WRITE_DAC);
  if (h.loi) return h.loi;
  return datBaoMat(h.giaTri.get(),
                   OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                       UNPROTECTED_DACL_SECURITY_INFORMATION,
                   sid.giaTri.get(), dacl, "dat quyen", duongDan);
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
