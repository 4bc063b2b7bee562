// The service side through advapi32: the parent-process test and the
// dispatcher. StartServiceCtrlDispatcherW itself is no test for "am I a
// service": from a console it fails only after a long timeout.
#include <windows.h>
// windows.h first: tlhelp32.h uses its types.
#include <tlhelp32.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/he_thong_win32.h"
#include "platform/service_host.h"

namespace platform {
namespace {

using win32::hep;
using win32::rong;

// The running service. The dispatcher's callbacks carry no context of ours
// for ServiceMain, so there is one per process (there is one service).
struct PhienDichVu : NoiBaoTrangThai {
  std::wstring ten;
  XuLyDichVu* xuLy = nullptr;
  SERVICE_STATUS_HANDLE handle = nullptr;
  LuongYeuCau yeuCau;
  std::mutex mu;  // guards cuoi
  TrangThaiDichVu cuoi;

  void bao(const TrangThaiDichVu& t) override {
    SERVICE_STATUS s{};
    s.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    s.dwCurrentState = t.trangThai;
    s.dwControlsAccepted = t.dieuKhienNhan;
    s.dwWin32ExitCode = t.maThoat;
    s.dwServiceSpecificExitCode = t.maThoatRieng;
    s.dwCheckPoint = t.diemKiem;
    s.dwWaitHint = t.goiYChoMs;
    {
      std::lock_guard<std::mutex> k(mu);
      cuoi = t;
    }
    SetServiceStatus(handle, &s);
  }
};

// The one process-wide hook of the service side (see service_host.h):
// ServiceMain gets no context argument, so it finds the session here.
PhienDichVu& phienDichVu() {
  static PhienDichVu p;
  return p;
}

DWORD WINAPI xuLyDieuKhien(DWORD lenh, DWORD, void*, void* nguCanh) {
  auto* p = static_cast<PhienDichVu*>(nguCanh);
  YeuCauDieuKhien y;
  y.lenh = lenh;
  {
    std::lock_guard<std::mutex> k(p->mu);
    y.hienTai = p->cuoi;
  }
  p->yeuCau.gui(y);
  return NO_ERROR;
}

void WINAPI dichVuChinh(DWORD argc, wchar_t** argv) {
  PhienDichVu* p = &phienDichVu();
  p->handle = RegisterServiceCtrlHandlerExW(p->ten.c_str(), xuLyDieuKhien, p);
  if (p->handle == nullptr) return;
  std::vector<std::string> thamSo;
  for (DWORD i = 0; i < argc; ++i) thamSo.push_back(hep(argv[i], wcslen(argv[i])));
  KetQuaThucThi kq = p->xuLy->Execute(thamSo, p->yeuCau, *p);
  p->yeuCau.dong();
  TrangThaiDichVu cuoi;
  cuoi.trangThai = dv::kDaDung;
  if (kq.maRieng) {
    cuoi.maThoat = ERROR_SERVICE_SPECIFIC_ERROR;
    cuoi.maThoatRieng = kq.maThoat;
  } else {
    cuoi.maThoat = kq.maThoat;
  }
  p->bao(cuoi);
}

}  // namespace

KetQua<bool> laTienTrinhDichVu() {
  win32::Handle chup(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!chup.hopLe()) return {false, win32::loiHeThong("chup", "danh sach tien trinh")};
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  std::vector<PROCESSENTRY32W> ds;
  for (BOOL co = Process32FirstW(chup.get(), &e); co; co = Process32NextW(chup.get(), &e)) {
    ds.push_back(e);
  }
  DWORD toi = GetCurrentProcessId(), cha = 0;
  bool thay = false;
  for (const PROCESSENTRY32W& x : ds) {
    if (x.th32ProcessID == toi) {
      cha = x.th32ParentProcessID;
      thay = true;
    }
  }
  if (!thay) return {false, Loi("khong thay tien trinh hien tai")};
  for (const PROCESSENTRY32W& x : ds) {
    if (x.th32ProcessID == cha) return {lstrcmpiW(x.szExeFile, L"services.exe") == 0, Loi()};
  }
  return {false, Loi()};  // the parent has gone: not the manager, which stays
}

Loi chayBoDieuPhoi(const std::string& ten, XuLyDichVu& xuLy) {
  PhienDichVu& p = phienDichVu();
  p.ten = rong(ten);
  p.xuLy = &xuLy;
  SERVICE_TABLE_ENTRYW bang[] = {{p.ten.data(), dichVuChinh}, {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherW(bang))
    return win32::loiHeThong("chay bo dieu phoi dich vu", ten);
  return Loi();
}

}  // namespace platform
