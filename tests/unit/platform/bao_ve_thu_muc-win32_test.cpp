// The data folder taken over with the real steps: a folder that was there
// before, with ordinary inherited rights and files inside, ends up owned by
// Administrators with the protected list, and everything inside inherits it;
// what its maker planted to lead the take-over elsewhere (a second name of a
// system file, a junction) keeps its own security.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <winioctl.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/bao_ve_thu_muc.h"
#include "platform/he_thong_win32.h"
#include "platform/nhat_ky.h"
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

bool operator==(const DocDuoc& a, const DocDuoc& b) {
  return a.baoVe == b.baoVe && a.chu == b.chu && a.sid == b.sid;
}

// A junction (mount point) at `noi` to the folder `dich`, as any user can
// make one in a folder they own; false where the system cannot.
bool taoJunction(const std::string& noi, const std::string& dich) {
  if (!CreateDirectoryW(platform::win32::rong(noi).c_str(), nullptr)) return false;
  platform::win32::Handle h(
      CreateFileW(platform::win32::rong(noi).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.hopLe()) return false;
  const std::wstring thay = L"\\??\\" + platform::win32::rong(dich);
  const std::wstring in = platform::win32::rong(dich);
  struct {
    DWORD tag;
    WORD dai;
    WORD duTru;
    WORD thayTu, thayDai, inTu, inDai;
    wchar_t ten[512];
  } rb{};
  rb.tag = IO_REPARSE_TAG_MOUNT_POINT;
  rb.thayDai = static_cast<WORD>(thay.size() * sizeof(wchar_t));
  rb.inTu = static_cast<WORD>(rb.thayDai + sizeof(wchar_t));
  rb.inDai = static_cast<WORD>(in.size() * sizeof(wchar_t));
  std::memcpy(rb.ten, thay.c_str(), rb.thayDai);
  std::memcpy(reinterpret_cast<BYTE*>(rb.ten) + rb.inTu, in.c_str(), rb.inDai);
  rb.dai = static_cast<WORD>(8 + rb.inTu + rb.inDai + sizeof(wchar_t));
  DWORD n = 0;
  return DeviceIoControl(h.get(), FSCTL_SET_REPARSE_POINT, &rb, 8 + rb.dai, nullptr, 0, &n,
                         nullptr) != FALSE;
}

// Wine reports success for a symbolic link it never makes.
bool laLienKet(const std::wstring& duongDan) {
  DWORD tt = GetFileAttributesW(duongDan.c_str());
  return tt != INVALID_FILE_ATTRIBUTES && (tt & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The data folder as a start finds it before taking it over: not yet made.
class BaoVeWin32 : public kiem_thu::ThuMucDuLieuTam {
 protected:
  void SetUp() override {
    kiem_thu::ThuMucDuLieuTam::SetUp();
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

  Loi loi = platform::baoVeThuMuc(mt, thuMuc);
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
  Loi loi = platform::baoVeThuMuc(mt, thuMuc);
  ASSERT_TRUE(loi);
  EXPECT_EQ(loi.text().rfind("khong bao ve duoc thu muc du lieu: ", 0), 0u) << loi.text();
  EXPECT_EQ(kiem_thu::docHet(thuMuc), "khong phai thu muc");
}

// A second name of a file outside (standing for a system file) planted in
// the folder: the file keeps its owner and list, and the log says so.
TEST_F(BaoVeWin32, ASecondNameOfAFileOutsideIsLeftAloneAndLogged) {
  const std::string thuMuc = noiDuongDan(goc, "RED-EDO");
  const std::string heThong = noiDuongDan(goc, "he-thong.dll");
  const std::string ten2 = noiDuongDan(thuMuc, "rededo.json");
  ASSERT_FALSE(platform::taoThuMuc(thuMuc));
  kiem_thu::ghiHet(heThong, "MZ");
  ASSERT_TRUE(CreateHardLinkW(platform::win32::rong(ten2).c_str(),
                              platform::win32::rong(heThong).c_str(), nullptr))
      << GetLastError();
  kiem_thu::ghiHet(noiDuongDan(thuMuc, "khac.txt"), "x");
  DocDuoc truoc = docBaoMat(heThong);

  Loi loi = platform::baoVeThuMuc(mt, thuMuc);
  ASSERT_FALSE(loi) << loi.text();
  EXPECT_EQ(mt.dongNhatKy(), std::vector<std::string>{"Bao ve thu muc du lieu: bo qua " + ten2 +
                                                      ", file co nhieu ten"});
  EXPECT_TRUE(docBaoMat(heThong) == truoc) << "the file outside was reset through its second name";
  if (duoiWine()) return;
  EXPECT_EQ(docBaoMat(noiDuongDan(thuMuc, "khac.txt")).chu, kAdministrators);
}

// A junction inside to a folder outside: the junction itself is reset, the
// folder it points to and what lies there keep their security.
TEST_F(BaoVeWin32, AJunctionInsideIsNotEntered) {
  const std::string thuMuc = noiDuongDan(goc, "RED-EDO");
  const std::string ngoai = noiDuongDan(goc, "ngoai");
  const std::string fileNgoai = noiDuongDan(ngoai, "bi-mat.txt");
  ASSERT_FALSE(platform::taoThuMuc(thuMuc));
  ASSERT_FALSE(platform::taoThuMuc(ngoai));
  kiem_thu::ghiHet(fileNgoai, "x");
  if (!taoJunction(noiDuongDan(thuMuc, "lien-ket"), ngoai)) {
    GTEST_SKIP() << "this system makes no junctions (error " << GetLastError() << ")";
  }
  DocDuoc truocThuMuc = docBaoMat(ngoai);
  DocDuoc truocFile = docBaoMat(fileNgoai);

  Loi loi = platform::baoVeThuMuc(mt, thuMuc);
  ASSERT_FALSE(loi) << loi.text();
  EXPECT_TRUE(docBaoMat(ngoai) == truocThuMuc);
  EXPECT_TRUE(docBaoMat(fileNgoai) == truocFile);
  RemoveDirectoryW(platform::win32::rong(noiDuongDan(thuMuc, "lien-ket")).c_str());
}

// Our own saves replace a file by renaming another over it, and a temporary
// file is renamed away, at any moment of a take-over by another process: a
// file is taken as the one there now, or skipped once gone. Anything else in
// a listed file's place still stops the take-over.
TEST_F(BaoVeWin32, AFileReplacedOrGoneAfterTheListingIsTakenAsItIsNow) {
  const std::string thuMuc = noiDuongDan(goc, "RED-EDO");
  const std::string ngoai = noiDuongDan(goc, "ngoai");
  const std::wstring file = platform::win32::rong(noiDuongDan(thuMuc, "rededo.conf"));
  const std::wstring tam = platform::win32::rong(noiDuongDan(thuMuc, "rededo.conf.1.1.tmp"));
  ASSERT_FALSE(platform::taoThuMuc(ngoai));
  // Kept alive under another name, so that what replaces it cannot get its
  // number (Wine's numbers are the file system's inodes).
  const std::wstring giu = platform::win32::rong(noiDuongDan(goc, "giu"));
  const std::wstring khac = platform::win32::rong(noiDuongDan(goc, "khac.txt"));
  kiem_thu::ghiHet(platform::win32::hep(khac.c_str(), khac.size()), "x");
  const struct {
    const char* ten;
    std::function<bool()> doi;  // what happens to the file after the listing
    bool dung;                  // the take-over stops
  } ca[] = {
      {"renamed over",
       [&] {
         kiem_thu::ghiHet(platform::win32::hep(tam.c_str(), tam.size()), "moi");
         return MoveFileExW(tam.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
       },
       false},
      {"gone", [&] { return DeleteFileW(file.c_str()) != FALSE; }, false},
      {"a junction",
       [&] {
         return DeleteFileW(file.c_str()) &&
                taoJunction(platform::win32::hep(file.c_str(), file.size()), ngoai);
       },
       true},
      {"a symbolic link",
       [&] {
         return DeleteFileW(file.c_str()) &&
                CreateSymbolicLinkW(file.c_str(), khac.c_str(),
                                    SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
                laLienKet(file);
       },
       true},
      {"a folder",
       [&] { return DeleteFileW(file.c_str()) && CreateDirectoryW(file.c_str(), nullptr); }, true},
  };
  for (const auto& c : ca) {
    ASSERT_FALSE(platform::taoThuMuc(thuMuc));
    kiem_thu::ghiHet(platform::win32::hep(file.c_str(), file.size()), "cu");
    ASSERT_TRUE(CreateHardLinkW(giu.c_str(), file.c_str(), nullptr)) << GetLastError();
    platform::BuocBaoVe buoc = platform::buocBaoVeThat();
    bool daDoi = false;
    bool doiDuoc = true;
    DWORD maLoi = 0;
    buoc.lietKe = [&, lietKe = buoc.lietKe](const std::string& p, const platform::DanhTinh& la) {
      auto kq = lietKe(p, la);
      if (!daDoi) {
        doiDuoc = c.doi();
        maLoi = GetLastError();
      }
      daDoi = true;
      return kq;
    };
    Loi loi = platform::baoVeThuMucVoi(mt, thuMuc, buoc);
    DeleteFileW(giu.c_str());
    if (!DeleteFileW(file.c_str())) RemoveDirectoryW(file.c_str());
    if (!doiDuoc) {
      std::cout << c.ten << ": this system cannot make it (error " << maLoi << ")\n";
      continue;
    }
    if (c.dung) {
      EXPECT_EQ(loi.text(), "khong bao ve duoc thu muc du lieu: " +
                                platform::win32::hep(file.c_str(), file.size()) +
                                " da bi thay trong luc bao ve")
          << c.ten;
    } else {
      EXPECT_FALSE(loi) << c.ten << ": " << loi.text();
    }
  }
}

}  // namespace
