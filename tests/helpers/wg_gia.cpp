// A stand-in for wireguard.exe, wg.exe and sc. A test copies it under those
// names into a folder; each copy takes its behaviour from files beside it,
// named after the copy without ".exe" (here <ten>):
//   <ten>.goi   every call is appended: the arguments joined by tabs, a line feed
//   <ten>.ra    written to standard output
//   <ten>.loi   then written to standard error
//   <ten>.ma    the exit status (default 0)
//   <ten>.cho   when present, wait (at most 20 s) until <ten>.tiep exists
//   <ten>.tep   every argument naming an existing file is read (as many times
//               as <ten>.doclai says, default once, 2 ms apart), each read
//               appended as its size in decimal, a line feed, and its bytes
//   <ten>.chong a line is appended when a call starts while another call of
//               the same copy is still running
//   <ten>.dichvu  (Windows) "/installtunnelservice FILE" creates the service
//                 "WireGuardTunnel$" + FILE's name without ".conf",
//                 "/uninstalltunnelservice NAME" deletes "WireGuardTunnel$" + NAME
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dau_vao.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

fs::path goc;  // <folder>/<ten>, the stem of every control file

fs::path fileDieuKhien(const char* duoi) { return fs::path(goc).concat(fs::u8path(duoi).native()); }

bool coFile(const char* duoi) { return fs::exists(fileDieuKhien(duoi)); }

std::string doc(const char* duoi) {
  std::ifstream f(fileDieuKhien(duoi), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void viet(std::FILE* f, const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), f);
  std::fflush(f);
}

#ifdef _WIN32
std::wstring sangUtf16(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// Wine's own sc then finds (or no longer finds) the tunnel's service. The
// service runs a harmless program; it is never started.
int dichVu(const std::vector<std::string>& thamSo) {
  if (thamSo.size() < 3) return 2;
  SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (scm == nullptr) return 3;
  int ma = 0;
  if (thamSo[1] == "/installtunnelservice") {
    std::wstring ten = L"WireGuardTunnel$" + fs::u8path(thamSo[2]).stem().wstring();
    SC_HANDLE sv = CreateServiceW(scm, ten.c_str(), ten.c_str(), SERVICE_ALL_ACCESS,
                                  SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                  SERVICE_ERROR_IGNORE, L"C:\\windows\\system32\\hostname.exe",
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
    if (sv == nullptr) ma = 4;
    if (sv != nullptr) CloseServiceHandle(sv);
  } else if (thamSo[1] == "/uninstalltunnelservice") {
    std::wstring ten = L"WireGuardTunnel$" + sangUtf16(thamSo[2]);
    SC_HANDLE sv = OpenServiceW(scm, ten.c_str(), DELETE);
    if (sv == nullptr || !DeleteService(sv)) ma = 5;
    if (sv != nullptr) CloseServiceHandle(sv);
  }
  CloseServiceHandle(scm);
  return ma;
}
#endif

}  // namespace

// Records what each file argument holds while this call runs.
void ghiNoiDungFile(const std::vector<std::string>& thamSo) {
  std::string lan = doc(".doclai");
  int soLan = lan.empty() ? 1 : std::atoi(lan.c_str());
  for (size_t i = 1; i < thamSo.size(); ++i) {
    std::error_code ec;
    fs::path f = fs::u8path(thamSo[i]);
    if (!fs::is_regular_file(f, ec)) continue;
    for (int k = 0; k < soLan; ++k) {
      if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      std::ifstream vao(f, std::ios::binary);
      std::stringstream ss;
      ss << vao.rdbuf();
      std::ofstream ra(fileDieuKhien(".tep"), std::ios::binary | std::ios::app);
      ra << ss.str().size() << "\n" << ss.str();
    }
  }
}

// A folder is made atomically on every platform: it marks a running call.
class DangChay {
 public:
  DangChay() : dau_(fileDieuKhien(".dang")) {
    std::error_code ec;
    rieng_ = fs::create_directory(dau_, ec);
    if (!rieng_) std::ofstream(fileDieuKhien(".chong"), std::ios::app) << "chong\n";
  }
  ~DangChay() {
    std::error_code ec;
    if (rieng_) fs::remove(dau_, ec);
  }

 private:
  fs::path dau_;
  bool rieng_ = false;
};

int chinh(const std::vector<std::string>& thamSo) {
  KetQua<std::string> minh = platform::duongDanChuongTrinh();
  if (minh.loi) return 100;
  fs::path p = fs::u8path(minh.giaTri);
  std::string ten = p.filename().u8string();
  if (ten.size() > 4 && ten.compare(ten.size() - 4, 4, ".exe") == 0) ten.resize(ten.size() - 4);
  goc = p.parent_path() / fs::u8path(ten);

  std::string dong;
  for (size_t i = 1; i < thamSo.size(); ++i) dong += (i > 1 ? "\t" : "") + thamSo[i];
  {
    std::ofstream f(fileDieuKhien(".goi"), std::ios::binary | std::ios::app);
    f << dong << "\n";
  }

  DangChay dangChay;
  ghiNoiDungFile(thamSo);

  if (coFile(".cho")) {
    auto het = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!coFile(".tiep") && std::chrono::steady_clock::now() < het) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  viet(stdout, doc(".ra"));
  viet(stderr, doc(".loi"));
#ifdef _WIN32
  if (coFile(".dichvu")) {
    if (int ma = dichVu(thamSo)) return ma;
  }
#endif
  std::string ma = doc(".ma");
  return ma.empty() ? 0 : std::atoi(ma.c_str());
}
