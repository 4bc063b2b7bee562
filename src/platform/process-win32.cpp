#include <windows.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/he_thong_win32.h"
#include "platform/process.h"
#include "platform/process_gioi_han.h"
#include "platform/utf8.h"

namespace platform {
namespace {

using win32::Handle;
using win32::loiHeThong;

// The folder system tools are run from: the system folder.
KetQua<std::wstring> thuMucCongCuHeThong() {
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

Loi taoOng(Ong& ong, size_t co) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE doc = nullptr;
  HANDLE ghi = nullptr;
  if (!CreatePipe(&doc, &ghi, &sa, static_cast<DWORD>(co))) return loiHeThong("tao", "ong");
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

// A started child and the job that holds it and everything it starts.
struct TienTrinh {
  Handle tienTrinh;
  Handle viec;  // none when the job could not be made (see datVaoViec)
};

// A job that ends every process in it when its last handle closes: at a
// limit it ends the whole tree, and nothing of it outlives the call.
Handle taoViec() {
  Handle viec(CreateJobObjectW(nullptr, nullptr));
  if (!viec.hopLe()) return Handle();
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION gioiHan{};
  gioiHan.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(viec.get(), JobObjectExtendedLimitInformation, &gioiHan,
                               sizeof gioiHan)) {
    return Handle();
  }
  return viec;
}

// Puts the suspended child into a job before it runs a single instruction,
// so that whatever it starts is in the job too. Where no job can be had (a
// system that refuses nested jobs) the child runs without one and only it
// is ended at a limit.
Handle datVaoViec(HANDLE tienTrinh) {
  Handle viec = taoViec();
  if (viec.hopLe() && !AssignProcessToJobObject(viec.get(), tienTrinh)) return Handle();
  return viec;
}

KetQua<TienTrinh> khoiChay(const std::string& chuongTrinh, const std::vector<std::string>& thamSo,
                           HANDLE ghi, CachChay cach) {
  KetQua<std::wstring> ungDung = timChuongTrinh(chuongTrinh, cach.congCuHeThong);
  if (ungDung.loi) return {TienTrinh(), ungDung.loi};

  // Standard input empty; standard error into the pipe or nowhere.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  Handle rong(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          &sa, OPEN_EXISTING, 0, nullptr));
  if (!rong.hopLe()) return {TienTrinh(), loiHeThong("mo", "NUL")};
  DanhSachKeThua keThua;
  if (Loi loi = keThua.tao({ghi, rong.get()})) return {TienTrinh(), loi};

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
  DWORD co = EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED | (cach.an ? CREATE_NO_WINDOW : 0);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(ungDung.giaTri.c_str(), dong.data(), nullptr, nullptr, TRUE, co, nullptr,
                      nullptr, &si.StartupInfo, &pi)) {
    return {TienTrinh(), loiHeThong("khong chay duoc", chuongTrinh)};
  }
  Handle luong(pi.hThread);
  TienTrinh tt{Handle(pi.hProcess), datVaoViec(pi.hProcess)};
  if (ResumeThread(luong.get()) == static_cast<DWORD>(-1)) {
    DWORD so = GetLastError();
    TerminateProcess(tt.tienTrinh.get(), 1);
    return {TienTrinh(), loiHeThong("khong chay duoc", chuongTrinh, so)};
  }
  return {std::move(tt), Loi()};
}

// The started child, waited for once: its status is kept from the first wait
// that saw it end.
class Con {
 public:
  explicit Con(TienTrinh tt) : tt_(std::move(tt)) {}

  // True once the child has ended (or cannot be waited for); never blocks.
  bool daKetThuc() { return cho(0); }

  // Waits at most ms for the child's end; once it has ended, simply sleeps.
  void nghi(DWORD ms) {
    if (!cho(ms)) return;
    Sleep(ms);
  }

  // Waits until the child ends or han passes; true when it has ended.
  bool choDen(DongHo::time_point han) {
    auto conLai = std::chrono::duration_cast<std::chrono::milliseconds>(han - DongHo::now());
    return cho(static_cast<DWORD>(std::max<int64_t>(0, conLai.count())));
  }

  // Ends the child and every process of its job, then waits a little for
  // its end.
  void ketThucCay() {
    if (daKetThuc()) return;
    if (tt_.viec.hopLe()) {
      TerminateJobObject(tt_.viec.get(), 1);
    } else {
      TerminateProcess(tt_.tienTrinh.get(), 1);
    }
    cho(kGiaHanDocMs);
  }

  // Waits for the end, then its status as our error value.
  Loi ketQua() {
    cho(INFINITE);
    if (loi_) return loi_;
    DWORD ma = 0;
    if (!GetExitCodeProcess(tt_.tienTrinh.get(), &ma)) return loiHeThong("cho", "chuong trinh");
    if (ma == 0) return Loi();
    return Loi("exit status " + std::to_string(ma), static_cast<long>(ma));
  }

 private:
  bool cho(DWORD ms) {
    if (xong_) return true;
    DWORD r = WaitForSingleObject(tt_.tienTrinh.get(), ms);
    if (r == WAIT_TIMEOUT) return false;
    if (r != WAIT_OBJECT_0) loi_ = loiHeThong("cho", "chuong trinh");
    xong_ = true;
    return true;
  }

  TienTrinh tt_;
  bool xong_ = false;
  Loi loi_;
};

// How long to wait before looking at the pipe and the child again.
DWORD thoiGianCho(DongHo::time_point han) {
  constexpr int64_t kNhipMs = 10;
  auto conLai = std::chrono::duration_cast<std::chrono::milliseconds>(han - DongHo::now());
  return static_cast<DWORD>(std::max<int64_t>(0, std::min<int64_t>(kNhipMs, conLai.count())));
}

// Reads until the pipe ends, or until the grace after the child's end runs
// out (a process the child left behind may keep the pipe open), or until a
// limit is reached. An anonymous pipe cannot be waited on, so it is looked
// into between short waits; while bytes keep coming they are read without
// waiting.
LyDoDung docDauRa(HANDLE doc, Con& con, const GioiHanChay& gh, std::string& ra, Loi& loi) {
  char buf[GioiHanChay::kMoiLanDoc];
  std::optional<DongHo::time_point> han;  // set when the child has ended
  for (;;) {
    if (!han && con.daKetThuc()) {
      han = std::min(DongHo::now() + gh.giaHanDoc, gh.hanChot);
    }
    if (han && DongHo::now() >= *han) return LyDoDung::HetOng;
    if (!han && DongHo::now() >= gh.hanChot) return LyDoDung::HetGio;
    DWORD coSan = 0;
    if (!PeekNamedPipe(doc, nullptr, 0, nullptr, &coSan, nullptr)) {
      DWORD so = GetLastError();
      if (so == ERROR_BROKEN_PIPE) return LyDoDung::HetOng;
      loi = loiHeThong("doc", "ong", so);
      return LyDoDung::LoiDoc;
    }
    if (coSan == 0) {
      con.nghi(thoiGianCho(han ? *han : gh.hanChot));
      continue;
    }
    DWORD n = 0;
    size_t muon = std::min<size_t>({coSan, sizeof buf, gh.dauRa - ra.size() + 1});
    if (!ReadFile(doc, buf, static_cast<DWORD>(muon), &n, nullptr)) {
      DWORD so = GetLastError();
      if (so == ERROR_BROKEN_PIPE) return LyDoDung::HetOng;
      loi = loiHeThong("doc", "ong", so);
      return LyDoDung::LoiDoc;
    }
    ra.append(buf, n);
    if (ra.size() > gh.dauRa) {
      ra.resize(gh.dauRa);
      return LyDoDung::QuaDauRa;
    }
  }
}

// sc, netsh and schtasks write to a pipe in the console's code page, not in
// UTF-8: their Vietnamese messages would reach a page or the log as bytes
// that are no text. What is UTF-8 already (ASCII among it) stays as it is.
std::string tuTrangMaOem(std::string dauRa) {
  if (dauRa.empty() || utf8::hopLe(dauRa) || dauRa.size() > INT_MAX) return dauRa;
  const int n = static_cast<int>(dauRa.size());
  const int rongN = MultiByteToWideChar(CP_OEMCP, 0, dauRa.data(), n, nullptr, 0);
  if (rongN <= 0) return dauRa;
  std::wstring rong(static_cast<size_t>(rongN), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, dauRa.data(), n, rong.data(), rongN);
  return win32::hep(rong);
}

}  // namespace

KetQua<std::string> chayChuongTrinh(const std::string& chuongTrinh,
                                    const std::vector<std::string>& thamSo, CachChay cach) {
  KetQua<std::string> kq;
  const GioiHanChay gh(cach);
  Ong ong;
  if ((kq.loi = taoOng(ong, gh.coOng))) return kq;
  KetQua<TienTrinh> tienTrinh = khoiChay(chuongTrinh, thamSo, ong.ghi.get(), cach);
  if ((kq.loi = tienTrinh.loi)) return kq;
  // Only the child (and what it starts) may hold the write end now.
  ong.ghi.dong();
  Con con(std::move(tienTrinh.giaTri));
  Loi loiDoc;
  kq.giaTri.reserve(std::min(cach.duKienDauRa, gh.dauRa + 1));
  LyDoDung lyDo = docDauRa(ong.doc.get(), con, gh, kq.giaTri, loiDoc);
  ong.doc.dong();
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
  if (cach.congCuHeThong) kq.giaTri = tuTrangMaOem(std::move(kq.giaTri));
  return kq;
}

}  // namespace platform
