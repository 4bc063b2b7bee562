#include <windows.h>

#include <string>
#include <vector>

#include "platform/he_thong_win32.h"
#include "platform/process.h"

namespace platform {
namespace {

using win32::Handle;

// The one place where a Win32 error code becomes our error text.
Loi loiHeThong(const std::string& viec, const std::string& doiTuong, DWORD so = GetLastError()) {
  return win32::loiHeThong(viec, doiTuong, so);
}

// The program's full path. A name without a folder part is searched in the
// folders of PATH alone (never in the current folder first, where anyone
// may have dropped an "sc.exe"), with ".exe" added when it has no extension.
KetQua<std::wstring> timChuongTrinh(const std::string& chuongTrinh) {
  std::wstring ten = win32::rong(chuongTrinh);
  if (ten.find_first_of(L"\\/:") != std::wstring::npos) return {ten, Loi()};
  std::wstring path(GetEnvironmentVariableW(L"PATH", nullptr, 0), L'\0');
  DWORD n = GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size()));
  path.resize(n < path.size() ? n : 0);
  DWORD can = SearchPathW(path.c_str(), ten.c_str(), L".exe", 0, nullptr, nullptr);
  if (can == 0) return {L"", loiHeThong("khong chay duoc", chuongTrinh)};
  std::wstring ra(can, L'\0');
  DWORD co = SearchPathW(path.c_str(), ten.c_str(), L".exe", can, ra.data(), nullptr);
  if (co == 0 || co >= can) return {L"", loiHeThong("khong chay duoc", chuongTrinh)};
  ra.resize(co);
  return {ra, Loi()};
}

// The child's end of the pipe is inheritable; ours is not.
struct Ong {
  Handle doc;
  Handle ghi;
};

Loi taoOng(Ong& ong) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE doc = nullptr;
  HANDLE ghi = nullptr;
  if (!CreatePipe(&doc, &ghi, &sa, 0)) return loiHeThong("tao", "ong");
  ong.doc = Handle(doc);
  ong.ghi = Handle(ghi);
  if (!SetHandleInformation(doc, HANDLE_FLAG_INHERIT, 0)) return loiHeThong("tao", "ong");
  return Loi();
}

// The handles a child may inherit, and nothing else: without the list it
// would also get every inheritable handle that another task has open at the
// same moment, such as the write end of another child's pipe.
class DanhSachKeThua {
 public:
  DanhSachKeThua() = default;
  ~DanhSachKeThua() {
    if (coDanhSach_) DeleteProcThreadAttributeList(danhSach());
  }
  DanhSachKeThua(const DanhSachKeThua&) = delete;
  DanhSachKeThua& operator=(const DanhSachKeThua&) = delete;

  Loi tao(std::vector<HANDLE> handles) {
    handles_ = std::move(handles);
    SIZE_T co = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &co);
    bo_.resize(co);
    if (!InitializeProcThreadAttributeList(danhSach(), 1, 0, &co)) {
      return loiHeThong("chuan bi", "ke thua");
    }
    coDanhSach_ = true;
    if (!UpdateProcThreadAttribute(danhSach(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                   handles_.data(), handles_.size() * sizeof(HANDLE), nullptr,
                                   nullptr)) {
      return loiHeThong("chuan bi", "ke thua");
    }
    return Loi();
  }
  LPPROC_THREAD_ATTRIBUTE_LIST danhSach() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(bo_.data());
  }

 private:
  std::vector<char> bo_;
  std::vector<HANDLE> handles_;  // must outlive the list
  bool coDanhSach_ = false;
};

KetQua<Handle> khoiChay(const std::string& chuongTrinh, const std::vector<std::string>& thamSo,
                        HANDLE ghi, CachChay cach) {
  KetQua<std::wstring> ungDung = timChuongTrinh(chuongTrinh);
  if (ungDung.loi) return {Handle(), ungDung.loi};

  // Standard input empty; standard error into the pipe or nowhere.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  Handle rong(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          &sa, OPEN_EXISTING, 0, nullptr));
  if (!rong.hopLe()) return {Handle(), loiHeThong("mo", "NUL")};
  DanhSachKeThua keThua;
  if (Loi loi = keThua.tao({ghi, rong.get()})) return {Handle(), loi};

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = rong.get();
  si.StartupInfo.hStdOutput = ghi;
  si.StartupInfo.hStdError = cach.gopLoi ? ghi : rong.get();
  si.lpAttributeList = keThua.danhSach();

  std::vector<std::string> tatCa = {chuongTrinh};
  tatCa.insert(tatCa.end(), thamSo.begin(), thamSo.end());
  std::wstring dong = win32::rong(dongLenhWindows(tatCa));
  DWORD co = EXTENDED_STARTUPINFO_PRESENT | (cach.an ? CREATE_NO_WINDOW : 0);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(ungDung.giaTri.c_str(), dong.data(), nullptr, nullptr, TRUE, co, nullptr,
                      nullptr, &si.StartupInfo, &pi)) {
    return {Handle(), loiHeThong("khong chay duoc", chuongTrinh)};
  }
  CloseHandle(pi.hThread);
  return {Handle(pi.hProcess), Loi()};
}

Loi docHet(HANDLE doc, std::string& ra) {
  char buf[16384];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(doc, buf, sizeof buf, &n, nullptr)) {
      DWORD so = GetLastError();
      if (so == ERROR_BROKEN_PIPE) return Loi();
      return loiHeThong("doc", "ong", so);
    }
    if (n == 0) return Loi();
    ra.append(buf, n);
  }
}

Loi choKetThuc(HANDLE tienTrinh) {
  if (WaitForSingleObject(tienTrinh, INFINITE) != WAIT_OBJECT_0) {
    return loiHeThong("cho", "chuong trinh");
  }
  DWORD ma = 0;
  if (!GetExitCodeProcess(tienTrinh, &ma)) return loiHeThong("cho", "chuong trinh");
  if (ma == 0) return Loi();
  return Loi("exit status " + std::to_string(ma), static_cast<long>(ma));
}

}  // namespace

KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                    const std::vector<std::string>& thamSo, CachChay cach) {
  KetQua<std::string> kq;
  Ong ong;
  if ((kq.loi = taoOng(ong))) return kq;
  KetQua<Handle> con = khoiChay(chuongTrinh, thamSo, ong.ghi.get(), cach);
  if ((kq.loi = con.loi)) return kq;
  // Only the child may hold the write end now, so the pipe ends with it.
  ong.ghi.dong();
  Loi loiDoc = docHet(ong.doc.get(), kq.giaTri);
  ong.doc.dong();
  kq.loi = choKetThuc(con.giaTri.get());
  if (!kq.loi) kq.loi = loiDoc;
  return kq;
}

}  // namespace platform
