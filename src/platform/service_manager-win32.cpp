// The Service Control Manager's client side through advapi32.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/he_thong_win32.h"
#include "platform/service_manager.h"

namespace platform {
namespace {

using win32::hep;
using win32::loiHeThong;
using win32::rong;

// Configuration strings may be null, and wcslen must not be given a null pointer.
std::string hep(const wchar_t* w) { return w == nullptr ? std::string() : hep(w, wcslen(w)); }

// An SC_HANDLE closed when it goes out of scope.
class HandleDichVu {
 public:
  // Takes ownership of h, which may be null. Serves both manager and service handles, as
  // CloseServiceHandle closes either. Copying is deleted because two owners would close the same
  // handle twice.
  explicit HandleDichVu(SC_HANDLE h) : h_(h) {}
  ~HandleDichVu() {
    if (h_ != nullptr) CloseServiceHandle(h_);
  }
  HandleDichVu(const HandleDichVu&) = delete;
  HandleDichVu& operator=(const HandleDichVu&) = delete;
  SC_HANDLE get() const { return h_; }

 private:
  SC_HANDLE h_;
};

// The reverse of the mapping in PhienDichVu::bao on the service side; a field added to
// TrangThaiDichVu has to be added in both.
TrangThaiDichVu tuStatus(const SERVICE_STATUS& s) {
  TrangThaiDichVu t;
  t.trangThai = s.dwCurrentState;
  t.dieuKhienNhan = s.dwControlsAccepted;
  t.maThoat = s.dwWin32ExitCode;
  t.maThoatRieng = s.dwServiceSpecificExitCode;
  t.diemKiem = s.dwCheckPoint;
  t.goiYChoMs = s.dwWaitHint;
  return t;
}

// A double-NUL-terminated list, as the manager takes dependencies.
std::wstring khoiChuoi(const std::vector<std::string>& ds) {
  // {"A", "BC"} becomes A, NUL, B, C, NUL, NUL: six characters. An empty list becomes a single
  // NUL. An empty name in the middle would end the list early for whoever reads it.
  std::wstring k;
  for (const std::string& s : ds) {
    k += rong(s);
    k.push_back(L'\0');
  }
  k.push_back(L'\0');
  return k;
}

// Undoes khoiChuoi: each step skips a string and its NUL, so for A NUL BC NUL NUL it moves by 2,
// then by 3, and stops at the final NUL. A null pointer gives an empty list.
std::vector<std::string> tachKhoiChuoi(const wchar_t* p) {
  std::vector<std::string> ds;
  while (p != nullptr && *p != 0) {
    ds.push_back(hep(p));
    p += wcslen(p) + 1;
  }
  return ds;
}

// The pointer leads into s, so s must outlive the call it is passed to. For the account, null
// means "unchanged" to ChangeServiceConfigW and the default account to CreateServiceW.
const wchar_t* hoacNull(const std::wstring& s) { return s.empty() ? nullptr : s.c_str(); }

class DichVuWin32 : public DichVuMo {
 public:
  DichVuWin32(SC_HANDLE h, std::string ten) : h_(h), ten_(std::move(ten)) {}

  KetQua<CauHinhDichVu> docCauHinh() override {
    // The first call is meant to fail and only tells the size needed. If it fails for another
    // reason, can stays 0, the second call fails on the one-byte buffer too, and that error is
    // returned.
    DWORD can = 0;
    QueryServiceConfigW(h_.get(), nullptr, 0, &can);
    std::vector<unsigned char> buf(can > 0 ? can : 1);
    auto* q = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buf.data());
    if (!QueryServiceConfigW(h_.get(), q, static_cast<DWORD>(buf.size()), &can)) {
      return {{}, loiHeThong("doc cau hinh dich vu", ten_)};
    }
    // The pointers in q lead into buf, so each string is copied out before buf goes away.
    CauHinhDichVu c;
    c.loai = q->dwServiceType;
    c.kieuKhoiDong = q->dwStartType;
    c.kiemSoatLoi = q->dwErrorControl;
    c.dongLenh = hep(q->lpBinaryPathName);
    c.nhomThuTu = hep(q->lpLoadOrderGroup);
    c.phuThuoc = tachKhoiChuoi(q->lpDependencies);
    c.taiKhoan = hep(q->lpServiceStartName);
    c.tenHienThi = hep(q->lpDisplayName);
    // The description is replaced by every caller; an unreadable one is empty.
    KetQua<std::string> moTa = docMoTa();
    if (!moTa.loi) c.moTa = moTa.giaTri;
    return {c, Loi()};
  }

  Loi doiCauHinh(const CauHinhDichVu& c) override {
    // Named variables, because the call below takes pointers into them.
    std::wstring lenh = rong(c.dongLenh), nhom = rong(c.nhomThuTu), tk = rong(c.taiKhoan),
                 hienThi = rong(c.tenHienThi), phuThuoc = khoiChuoi(c.phuThuoc);
    // The group and dependencies are written as read (empty clears, which is
    // what was read); the password is left as it is.
    if (!ChangeServiceConfigW(h_.get(), c.loai, c.kieuKhoiDong, c.kiemSoatLoi, lenh.c_str(),
                              nhom.c_str(), nullptr, phuThuoc.c_str(), hoacNull(tk), nullptr,
                              hienThi.c_str())) {
      return loiHeThong("doi cau hinh dich vu", ten_);
    }
    // The manager keeps the description as a separate setting, hence a second call. If it fails,
    // the configuration above has already been changed.
    return datMoTa(c.moTa);
  }

  Loi datMoTa(const std::string& moTa) override {
    std::wstring w = rong(moTa);
    SERVICE_DESCRIPTIONW d{};
    // The field takes a non-const pointer. For an empty text it points to "", which removes the
    // description, whereas null would leave the old one in place.
    d.lpDescription = w.data();
    if (!ChangeServiceConfig2W(h_.get(), SERVICE_CONFIG_DESCRIPTION, &d)) {
      return loiHeThong("dat mo ta dich vu", ten_);
    }
    return Loi();
  }

  Loi datKhoiPhuc(const KhoiPhuc& k) override {
    std::vector<SC_ACTION> ds;
    for (const HanhDongKhiLoi& h : k.hanhDong) {
      // The type is passed on as a plain number, so HanhDongKhiLoi::loai must hold SC_ACTION_TYPE
      // values. The delay is in milliseconds, unlike the reset period below, which is in seconds.
      ds.push_back(SC_ACTION{static_cast<SC_ACTION_TYPE>(h.loai), h.choMs});
    }
    wchar_t rongKhong[1] = {0};  // "" removes a reboot message or command
    SERVICE_FAILURE_ACTIONSW f{};
    f.dwResetPeriod = k.datLaiSauGiay;
    f.lpRebootMsg = rongKhong;
    f.lpCommand = rongKhong;
    f.cActions = static_cast<DWORD>(ds.size());
    f.lpsaActions = ds.data();
    if (!ChangeServiceConfig2W(h_.get(), SERVICE_CONFIG_FAILURE_ACTIONS, &f)) {
      return loiHeThong("dat khoi phuc dich vu", ten_);
    }
    return Loi();
  }

  Loi datKhoiPhucKhiLoiThuong(bool bat) override {
    // Without this flag the manager acts only when the process ends without reporting stopped.
    // With it, a stopped report with a nonzero exit code, such as the one dichVuChinh makes,
    // counts as a failure too.
    SERVICE_FAILURE_ACTIONS_FLAG f{};
    f.fFailureActionsOnNonCrashFailures = bat ? TRUE : FALSE;
    if (!ChangeServiceConfig2W(h_.get(), SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &f)) {
      return loiHeThong("dat co khoi phuc dich vu", ten_);
    }
    return Loi();
  }

  Loi batDau() override {
    // Returns while the service may still be starting; its progress is seen through trangThai. No
    // extra arguments are passed, so ServiceMain gets just the service's name.
    if (!StartServiceW(h_.get(), 0, nullptr)) return loiHeThong("bat dich vu", ten_);
    return Loi();
  }

  KetQua<TrangThaiDichVu> dieuKhien(uint32_t lenh) override {
    SERVICE_STATUS s{};
    // On failure the status returned is a blank one, not the service's state; ask trangThai for
    // that.
    if (!ControlService(h_.get(), lenh, &s)) {
      return {{}, loiHeThong("gui lenh " + std::to_string(lenh) + " den dich vu", ten_)};
    }
    return {tuStatus(s), Loi()};
  }

  KetQua<TrangThaiDichVu> trangThai() override {
    SERVICE_STATUS s{};
    if (!QueryServiceStatus(h_.get(), &s)) return {{}, loiHeThong("hoi trang thai", ten_)};
    return {tuStatus(s), Loi()};
  }

  Loi xoa() override {
    // Only marks the service for deletion. It goes away once it has stopped and all open handles
    // to it are closed, h_ included, so let go of this object before creating the same name again.
    if (!DeleteService(h_.get())) return loiHeThong("xoa dich vu", ten_);
    return Loi();
  }

 private:
  KetQua<std::string> docMoTa() {
    // Sizes the buffer in two calls like docCauHinh, but never below the structure itself, since
    // the result is read through it. A service without a description has a null pointer there,
    // which hep turns into an empty string.
    DWORD can = 0;
    QueryServiceConfig2W(h_.get(), SERVICE_CONFIG_DESCRIPTION, nullptr, 0, &can);
    std::vector<unsigned char> buf(
        can > sizeof(SERVICE_DESCRIPTIONW) ? can : sizeof(SERVICE_DESCRIPTIONW));
    if (!QueryServiceConfig2W(h_.get(), SERVICE_CONFIG_DESCRIPTION, buf.data(),
                              static_cast<DWORD>(buf.size()), &can)) {
      return {"", loiHeThong("doc mo ta dich vu", ten_)};
    }
    return {hep(reinterpret_cast<SERVICE_DESCRIPTIONW*>(buf.data())->lpDescription), Loi()};
  }

  // Closed with this object. It does not depend on the manager's handle, so a DichVuWin32 may
  // outlive the QuanLyWin32 that made it.
  HandleDichVu h_;
  std::string ten_;
};

class QuanLyWin32 : public QuanLyDichVu {
 public:
  explicit QuanLyWin32(SC_HANDLE h) : h_(h) {}

  KetQua<std::unique_ptr<DichVuMo>> mo(const std::string& ten) override {
    // One handle serves reading, changing, starting, controlling and deleting, so a caller without
    // full rights fails here rather than at a later step.
    SC_HANDLE s = OpenServiceW(h_.get(), rong(ten).c_str(), SERVICE_ALL_ACCESS);
    if (s == nullptr) return {nullptr, loiHeThong("mo dich vu", ten)};
    return {std::make_unique<DichVuWin32>(s, ten), Loi()};
  }

  KetQua<std::unique_ptr<DichVuMo>> tao(const ThongSoTao& t) override {
    const CauHinhDichVu& c = t.cauHinh;
    std::wstring ten = rong(t.ten), hienThi = rong(c.tenHienThi), lenh = rong(c.dongLenh),
                 nhom = rong(c.nhomThuTu), tk = rong(c.taiKhoan);
    // An empty list stays an empty string here, so that hoacNull gives null. khoiChuoi would give
    // one NUL, a string of length 1, which hoacNull passes on as it is.
    std::wstring phuThuoc = c.phuThuoc.empty() ? std::wstring() : khoiChuoi(c.phuThuoc);
    // There is no parameter for a description, so c.moTa is not used here; datMoTa sets it.
    SC_HANDLE s = CreateServiceW(h_.get(), ten.c_str(), hienThi.c_str(), SERVICE_ALL_ACCESS, c.loai,
                                 c.kieuKhoiDong, c.kiemSoatLoi, lenh.c_str(), hoacNull(nhom),
                                 nullptr, hoacNull(phuThuoc), hoacNull(tk), nullptr);
    if (s == nullptr) return {nullptr, loiHeThong("tao dich vu", t.ten)};
    return {std::make_unique<DichVuWin32>(s, t.ten), Loi()};
  }

 private:
  HandleDichVu h_;
};

}  // namespace

KetQua<std::unique_ptr<QuanLyDichVu>> ketNoiQuanLyDichVu() {
  // Full access is asked for at once, so a process without administrator rights fails on
  // connecting, before any service is touched.
  SC_HANDLE h = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (h == nullptr) return {nullptr, loiHeThong("ket noi", "trinh quan ly dich vu")};
  return {std::make_unique<QuanLyWin32>(h), Loi()};
}

}  // namespace platform
