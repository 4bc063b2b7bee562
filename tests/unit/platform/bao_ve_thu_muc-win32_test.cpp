// The data folder taken over with the real steps: a folder that was there
// before, with ordinary inherited rights and files inside, ends up owned by
// Administrators with the protected list, and everything inside inherits it.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/bao_ve_thu_muc.h"
#include "platform/he_thong_win32.h"
#include "platform/paths.h"
#include "support/thu_muc_tam.h"

namespace {

using platform::noiDuongDan;

constexpr char kSystem[] = "S-1-5-18";
constexpr char kAdministrators[] = "S-1-5-32-544";
constexpr const char* kMoiNguoi[] = {"S-1-1-0", "S-1-5-32-545", "S-1-5-11"};  // WD, BU, AU

bool duoiWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct DocDuoc {
  bool baoVe = false;
  std::string chu;
  std::vector<std::string> sid;  // of every allowing entry
};

DocDuoc docBaoMat(const std::string& duongDan) {
  DocDuoc ra;
  PACL dacl = nullptr;
  PSID chu = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  DWORD r = GetNamedSecurityInfoW(platform::win32::rong(duongDan).c_str(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, &chu,
                                  nullptr, &dacl, nullptr, &sd);
  EXPECT_EQ(r, static_cast<DWORD>(ERROR_SUCCESS)) << duongDan;
  if (r != ERROR_SUCCESS) return ra;
  SECURITY_DESCRIPTOR_CONTROL dk = 0;
  DWORD phienBan = 0;
  GetSecurityDescriptorControl(sd, &dk, &phienBan);
  ra.baoVe = (dk & SE_DACL_PROTECTED) != 0;
  wchar_t* chuoi = nullptr;
  if (chu != nullptr && ConvertSidToStringSidW(chu, &chuoi)) {
    ra.chu = platform::win32::hep(chuoi, wcslen(chuoi));
    LocalFree(chuoi);
  }
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* cho = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (ConvertSidToStringSidW(&cho->SidStart, &chuoi)) {
      ra.sid.push_back(platform::win32::hep(chuoi, wcslen(chuoi)));
      LocalFree(chuoi);
    }
  }
  LocalFree(sd);
  return ra;
}

// The data folder as a start finds it before taking it over: not yet made.
class BaoVeWin32 : public kiem_thu::ThuMucDuLieuTam {
 protected:
  void SetUp() override {
    ThuMucDuLieuTam::SetUp();
    std::filesystem::remove(std::filesystem::u8path(duLieu()));
  }
};

TEST_F(BaoVeWin32, FolderMadeBeforehandIsClosedToOrdinaryUsers) {
  const std::string thuMuc = noiDuongDan(goc, "RED-EDO");
  const std::string con = noiDuongDan(thuMuc, "bo-cai");
  ASSERT_FALSE(platform::taoThuMuc(con));  // ordinary rights, as any user makes it
  kiem_thu::ghiHet(noiDuongDan(thuMuc, "rededo.json"), "{}");
  kiem_thu::ghiHet(noiDuongDan(con, "cai.msi"), "x");
  DocDuoc truoc = docBaoMat(thuMuc);
  bool moTruoc = false;
  for (const std::string& s : truoc.sid) {
    for (const char* m : kMoiNguoi) moTruoc = moTruoc || s == m;
  }
  ASSERT_TRUE(moTruoc) << "the folder was closed already: the check below would prove nothing";

  Loi loi = platform::baoVeThuMuc(thuMuc);
  ASSERT_FALSE(loi) << loi.text();
  // Wine accepts the new owner and list but keeps reporting what the unix
  // mode bits say; the result itself shows on Windows only.
  if (duoiWine()) return;

  EXPECT_TRUE(docBaoMat(thuMuc).baoVe) << "ProgramData's own entries must not flow in";
  for (const std::string& p :
       {thuMuc, con, noiDuongDan(thuMuc, "rededo.json"), noiDuongDan(con, "cai.msi")}) {
    DocDuoc sau = docBaoMat(p);
    EXPECT_EQ(sau.chu, kAdministrators) << p;
    EXPECT_EQ(sau.sid, (std::vector<std::string>{kSystem, kAdministrators})) << p;
    if (p != thuMuc) {
      EXPECT_FALSE(sau.baoVe) << p << " must inherit the folder's list";
    }
  }
}

TEST_F(BaoVeWin32, AFileInTheFoldersPlaceIsRefused) {
  const std::string thuMuc = noiDuongDan(goc, "RED-EDO");
  kiem_thu::ghiHet(thuMuc, "khong phai thu muc");
  Loi loi = platform::baoVeThuMuc(thuMuc);
  ASSERT_TRUE(loi);
  EXPECT_EQ(loi.text().rfind("khong bao ve duoc thu muc du lieu: ", 0), 0u) << loi.text();
  EXPECT_EQ(kiem_thu::docHet(thuMuc), "khong phai thu muc");
}

}  // namespace
