// The data folder holds every private key: on Windows it must carry a
// protected access list that lets only SYSTEM and the Administrators group
// in, and everything created inside must inherit it. Read back from the
// folder's and the files' security descriptors.
//
// Wine keeps no access lists on files: it turns a new folder's list into
// unix mode bits and reads back a list made from those bits (owner, SYSTEM,
// and Everyone when others may read). Under Wine only that effect can be
// checked: Everyone gets nothing. The exact list and its inheritance are
// checked on Windows.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <set>
#include <string>
#include <vector>

#include "data/cau_hinh.h"
#include "platform/files.h"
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

struct MucAcl {
  std::string sid;
  BYTE loai = 0;
  BYTE co = 0;
  ACCESS_MASK quyen = 0;
};

struct Acl {
  bool baoVe = false;
  std::vector<MucAcl> muc;
};

Acl docAcl(const std::string& duongDan) {
  Acl ra;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  std::wstring w = platform::win32::rong(duongDan);
  DWORD r = GetNamedSecurityInfoW(w.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, &dacl, nullptr, &sd);
  EXPECT_EQ(r, static_cast<DWORD>(ERROR_SUCCESS)) << duongDan;
  if (r != ERROR_SUCCESS) return ra;
  SECURITY_DESCRIPTOR_CONTROL dk = 0;
  DWORD phienBan = 0;
  GetSecurityDescriptorControl(sd, &dk, &phienBan);
  ra.baoVe = (dk & SE_DACL_PROTECTED) != 0;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    auto* dau = static_cast<ACE_HEADER*>(ace);
    MucAcl m;
    m.loai = dau->AceType;
    m.co = dau->AceFlags;
    if (dau->AceType == ACCESS_ALLOWED_ACE_TYPE || dau->AceType == ACCESS_DENIED_ACE_TYPE) {
      // Both kinds share the layout: header, mask, then the SID.
      auto* cho = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      m.quyen = cho->Mask;
      wchar_t* chuoi = nullptr;
      if (ConvertSidToStringSidW(&cho->SidStart, &chuoi)) {
        m.sid = platform::win32::hep(chuoi, wcslen(chuoi));
        LocalFree(chuoi);
      }
    }
    ra.muc.push_back(m);
  }
  LocalFree(sd);
  return ra;
}

// Exactly SYSTEM and Administrators, full access, allowed, with the flags.
void chiHeThongVaQuanTri(const Acl& acl, BYTE co, const std::string& ten) {
  std::set<std::string> sid;
  for (const MucAcl& m : acl.muc) {
    EXPECT_EQ(m.loai, ACCESS_ALLOWED_ACE_TYPE) << ten;
    EXPECT_EQ(m.quyen, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS)) << ten << " " << m.sid;
    EXPECT_EQ(m.co, co) << ten << " " << m.sid;
    sid.insert(m.sid);
  }
  EXPECT_EQ(acl.muc.size(), 2u) << ten;
  EXPECT_EQ(sid, (std::set<std::string>{kSystem, kAdministrators})) << ten;
}

class ThuMucBaoVe : public kiem_thu::ThuMucDuLieuTam {};

TEST_F(ThuMucBaoVe, DataFolderLetsOnlySystemAndAdministratorsIn) {
  // Made as main's take-over makes a missing data folder.
  const std::string duLieu = noiDuongDan(goc, "RED-EDO-moi");
  ASSERT_FALSE(platform::taoThuMuc(duLieu, platform::QuyenThuMuc::BaoVe));
  Acl acl = docAcl(duLieu);
  for (const MucAcl& m : acl.muc) {
    for (const char* sid : kMoiNguoi) EXPECT_NE(m.sid, sid) << "ordinary users must not get in";
  }
  if (duoiWine()) return;
  EXPECT_TRUE(acl.baoVe) << "ProgramData's own entries must not flow in";
  chiHeThongVaQuanTri(acl, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, duLieu);
}

TEST_F(ThuMucBaoVe, EverythingInsideInheritsTheList) {
  if (duoiWine()) GTEST_SKIP() << "Wine keeps no access lists on files";
  // Made as main's take-over makes a missing data folder.
  const std::string duLieu = noiDuongDan(goc, "RED-EDO-moi");
  ASSERT_FALSE(platform::taoThuMuc(duLieu, platform::QuyenThuMuc::BaoVe));
  const std::string file = noiDuongDan(duLieu, "rededo.json");
  ASSERT_FALSE(platform::ghiFile(file + ".tmp", "{}", 0600, true));
  ASSERT_FALSE(platform::doiTen(file + ".tmp", file));
  const std::string con = noiDuongDan(duLieu, "bo-cai");
  ASSERT_FALSE(platform::taoThuMuc(con));

  Acl aclFile = docAcl(file);
  EXPECT_FALSE(aclFile.baoVe);
  chiHeThongVaQuanTri(aclFile, INHERITED_ACE, file);
  Acl aclCon = docAcl(con);
  chiHeThongVaQuanTri(aclCon, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERITED_ACE, con);
}

TEST_F(ThuMucBaoVe, OrdinaryFolderKeepsItsParentsList) {
  const std::string thuong = noiDuongDan(goc, "thuong");
  ASSERT_FALSE(platform::taoThuMuc(thuong));
  Acl acl = docAcl(thuong);
  EXPECT_FALSE(acl.baoVe);
  // Under Wine: others may read, as the unix mode bits say.
  if (duoiWine()) {
    bool moiNguoi = false;
    for (const MucAcl& m : acl.muc) moiNguoi = moiNguoi || m.sid == kMoiNguoi[0];
    EXPECT_TRUE(moiNguoi) << "the protected folder's check above would prove nothing";
  }
}

class ThuMucWindows : public kiem_thu::ThuMucDuLieuTam {};

// Every form of path an administrator may set ProgramData to: the parts
// before the first folder to make (drive, "\\?\" prefix) are never made.
TEST_F(ThuMucWindows, FoldersAreMadeWhateverFormThePathTakes) {
  const struct {
    std::string duongDan;
    std::string kiemTra;  // the same folder, as an ordinary path
  } ca[] = {
      {goc + "\\a\\b", goc + "\\a\\b"},     {goc + "/c/d\\e", goc + "\\c\\d\\e"},
      {goc + "\\f\\", goc + "\\f"},         {"\\\\?\\" + goc + "\\g\\h", goc + "\\g\\h"},
      {goc.substr(0, 3), goc.substr(0, 3)},  // the drive's root exists
  };
  for (const auto& c : ca) {
    for (auto quyen : {platform::QuyenThuMuc::ThuongLe, platform::QuyenThuMuc::BaoVe}) {
      Loi loi = platform::taoThuMuc(c.duongDan, quyen);
      EXPECT_FALSE(loi) << c.duongDan << ": " << loi.text();
    }
    KetQua<platform::ThongTinFile> tt = platform::thongTin(c.kiemTra);
    EXPECT_TRUE(!tt.loi && tt.giaTri.laThuMuc) << c.kiemTra;
  }
}

}  // namespace
