#include <windows.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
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

// Where system tools are run from in tests instead of the system folder.
std::mutex khoaThuMucThu;
std::string thuMucThu;

// The folder system tools are run from: the system folder, or the tests'
// folder when one is set.
KetQua<std::wstring> thuMucCongCuHeThong() {
  {
    std::lock_guard<std::mutex> khoa(khoaThuMucThu);
    if (!thuMucThu.empty()) return {win32::rong(thuMucThu), Loi()};
  }
  UINT can = GetSystemDirectoryW(nullptr, 0);
  std::wstring ra(can, L'\0');
  UINT co = GetSystemDirectoryW(ra.data(), can);
  if (co == 0 || co >= can) return {L"", loiHeThong("tim", "thu muc he thong")};
  ra.resize(co);
  return {ra, Loi()};
}

// The folders a name without a folder part is searched in: those of PATH
// alone (never the current folder first, where anyone may have dropped an
// "sc.exe"), or for a system tool the system folder alone.
KetQua<std::wstring> noiTim(bool congCuHeThong) {
  if (congCuHeThong) return thuMucCongCuHeThong();
  std::wstring path(GetEnvironmentVariableW(L"PATH", nullptr, 0), L'\0');
  DWORD n = GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size()));
  path.resize(n < path.size() ? n : 0);
  return {path, Loi()};
}

// The program's full path: a name with a folder part as it is, otherwise
// searched (see noiTim), with ".exe" added when it has no extension.
KetQua<std::wstring> timChuongTrinh(const std::string& chuongTrinh, bool congCuHeThong) {
  std::wstring ten = win32::rong(chuongTrinh);
  if (ten.find_first_of(L"\\/:") != std::wstring::npos) return {ten, Loi()};
  KetQua<std::wstring> noi = noiTim(congCuHeThong);
  if (noi.loi) return noi;
  const wchar_t* thuMuc = noi.giaTri.c_str();
  DWORD can = SearchPathW(thuMuc, ten.c_str(), L".exe", 0, nullptr, nullptr);
  if (can == 0) return {L"", loiHeThong("khong chay duoc", chuongTrinh)};
  std::wstring ra(can, L'\0');
  DWORD co = SearchPathW(thuMuc, ten.c_str(), L".exe", can, ra.data(), nullptr);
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
  if (!CreatePipe(&doc, &ghi, &sa, 1 << 16)) return loiHeThong("tao", "ong");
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
  KetQua<std::wstring> ungDung = timChuongTrinh(chuongTrinh, cach.congCuHeThong);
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

// The started child, waited for once: its status is kept from the first wait
// that saw it end.
class Con {
 public:
  explicit Con(Handle tienTrinh) : tienTrinh_(std::move(tienTrinh)) {}

  // True once the child has ended (or cannot be waited for); never blocks.
  bool daKetThuc() { return cho(0); }

  // Waits at most ms for the child's end; once it has ended, simply sleeps.
  void nghi(DWORD ms) {
    if (!cho(ms)) return;
    Sleep(ms);
  }

  // Waits for the end, then its status as our error value.
  Loi ketQua() {
    cho(INFINITE);
    if (loi_) return loi_;
    DWORD ma = 0;
    if (!GetExitCodeProcess(tienTrinh_.get(), &ma)) return loiHeThong("cho", "chuong trinh");
    if (ma == 0) return Loi();
    return Loi("exit status " + std::to_string(ma), static_cast<long>(ma));
  }

 private:
  bool cho(DWORD ms) {
    if (xong_) return true;
    DWORD r = WaitForSingleObject(tienTrinh_.get(), ms);
    if (r == WAIT_TIMEOUT) return false;
    if (r != WAIT_OBJECT_0) loi_ = loiHeThong("cho", "chuong trinh");
    xong_ = true;
    return true;
  }

  Handle tienTrinh_;
  bool xong_ = false;
  Loi loi_;
};

using DongHo = std::chrono::steady_clock;

// How long to wait before looking at the pipe and the child again.
DWORD thoiGianCho(const std::optional<DongHo::time_point>& han) {
  constexpr int64_t kNhipMs = 10;
  if (!han) return kNhipMs;
  auto conLai = std::chrono::duration_cast<std::chrono::milliseconds>(*han - DongHo::now());
  return static_cast<DWORD>(std::max<int64_t>(0, std::min<int64_t>(kNhipMs, conLai.count())));
}

// Reads until the pipe ends, or until the grace after the child's end runs
// out (a process the child left behind may keep the pipe open). An anonymous
// pipe cannot be waited on, so it is looked into between short waits; while
// bytes keep coming they are read without waiting.
Loi docDauRa(HANDLE doc, Con& con, std::string& ra) {
  char buf[16384];
  std::optional<DongHo::time_point> han;  // set when the child has ended
  for (;;) {
    if (!han && con.daKetThuc()) han = DongHo::now() + std::chrono::milliseconds(kGiaHanDocMs);
    if (han && DongHo::now() >= *han) return Loi();
    DWORD coSan = 0;
    if (!PeekNamedPipe(doc, nullptr, 0, nullptr, &coSan, nullptr)) {
      DWORD so = GetLastError();
      if (so == ERROR_BROKEN_PIPE) return Loi();
      return loiHeThong("doc", "ong", so);
    }
    if (coSan == 0) {
      con.nghi(thoiGianCho(han));
      continue;
    }
    DWORD n = 0;
    DWORD muon = coSan < sizeof buf ? coSan : static_cast<DWORD>(sizeof buf);
    if (!ReadFile(doc, buf, muon, &n, nullptr)) {
      DWORD so = GetLastError();
      if (so == ERROR_BROKEN_PIPE) return Loi();
      return loiHeThong("doc", "ong", so);
    }
    ra.append(buf, n);
  }
}

}  // namespace

void datThuMucCongCuHeThong(const std::string& thuMuc) {
  std::lock_guard<std::mutex> khoa(khoaThuMucThu);
  thuMucThu = thuMuc;
}

KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                    const std::vector<std::string>& thamSo, CachChay cach) {
  KetQua<std::string> kq;
  Ong ong;
  if ((kq.loi = taoOng(ong))) return kq;
  KetQua<Handle> tienTrinh = khoiChay(chuongTrinh, thamSo, ong.ghi.get(), cach);
  if ((kq.loi = tienTrinh.loi)) return kq;
  // Only the child (and what it starts) may hold the write end now.
  ong.ghi.dong();
  Con con(std::move(tienTrinh.giaTri));
  Loi loiDoc = docDauRa(ong.doc.get(), con, kq.giaTri);
  ong.doc.dong();
  kq.loi = con.ketQua();
  if (!kq.loi) kq.loi = loiDoc;
  return kq;
}

}  // namespace platform
