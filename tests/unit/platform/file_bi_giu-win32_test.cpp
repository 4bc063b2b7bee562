// Files that another program holds open: a backup agent or a virus scanner
// holding rededo.json for a moment, and a slow download holding an installer
// that the administrator wants to replace.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/he_thong_win32.h"
#include "platform/paths.h"
#include "support/thu_muc_tam.h"

namespace {

using kiem_thu::docHet;
using kiem_thu::ghiHet;
using kiem_thu::tonTai;
using platform::noiDuongDan;
using platform::win32::rong;

class FileBiGiu : public kiem_thu::ThuMucDuLieuTam {
 protected:
  std::string p(const std::string& ten) const { return noiDuongDan(goc, ten); }

  // Opened as a scanner does: reading, sharing neither writes nor deletes.
  HANDLE giu(const std::string& duongDan) {
    return CreateFileW(rong(duongDan).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
};

TEST_F(FileBiGiu, RenameOverAFileHeldForAMomentSucceeds) {
  const std::string dich = p("rededo.json");
  ghiHet(dich, "cu");
  ghiHet(dich + ".tmp", "moi");
  HANDLE h = giu(dich);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Without this the check below would prove nothing.
  ASSERT_FALSE(
      MoveFileExW(rong(dich + ".tmp").c_str(), rong(dich).c_str(), MOVEFILE_REPLACE_EXISTING))
      << "a held file was replaced at once";
  std::thread nha([h] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CloseHandle(h);
  });
  Loi loi = platform::doiTen(dich + ".tmp", dich);
  nha.join();
  EXPECT_FALSE(loi) << loi.text();
  EXPECT_EQ(docHet(dich), "moi");
  EXPECT_FALSE(tonTai(dich + ".tmp"));
}

TEST_F(FileBiGiu, RenameOverAFileHeldForGoodFailsWithTheSystemsCode) {
  const std::string dich = p("rededo.json");
  ghiHet(dich, "cu");
  ghiHet(dich + ".tmp", "moi");
  HANDLE h = giu(dich);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  Loi loi = platform::doiTen(dich + ".tmp", dich);
  CloseHandle(h);
  ASSERT_TRUE(loi);
  EXPECT_TRUE(loi.ma() == ERROR_ACCESS_DENIED || loi.ma() == ERROR_SHARING_VIOLATION) << loi.ma();
  EXPECT_EQ(loi.text().rfind("doi ten ", 0), 0u) << loi.text();
  EXPECT_EQ(docHet(dich), "cu");
  EXPECT_EQ(docHet(dich + ".tmp"), "moi");
}

TEST_F(FileBiGiu, AMissingSourceFailsAtOnce) {
  auto dau = std::chrono::steady_clock::now();
  Loi loi = platform::doiTen(p("khong-co"), p("dich"));
  EXPECT_TRUE(loi);
  EXPECT_LT(std::chrono::steady_clock::now() - dau, std::chrono::milliseconds(90))
      << "only a held file is worth waiting for";
}

TEST_F(FileBiGiu, FileOpenForReadingCanBeRenamedAndDeleted) {
  const std::string ten = p("WireGuard cài đặt.msi");
  ghiHet(ten, std::string(100000, 'x'));
  KetQua<intptr_t> mo = platform::moFileDoc(ten);
  ASSERT_FALSE(mo.loi) << mo.loi.text();
  HANDLE h = reinterpret_cast<HANDLE>(mo.giaTri);
  char dau[10];
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(h, dau, sizeof dau, &n, nullptr));

  // The administrator renames the old one away and deletes it mid-download.
  EXPECT_TRUE(MoveFileExW(rong(ten).c_str(), rong(ten + ".cu").c_str(), 0)) << GetLastError();
  EXPECT_TRUE(DeleteFileW(rong(ten + ".cu").c_str())) << GetLastError();
  ghiHet(ten, "ban moi");
  // The download goes on with what it had opened.
  std::string conLai(200000, '\0');
  ASSERT_TRUE(ReadFile(h, conLai.data(), static_cast<DWORD>(conLai.size()), &n, nullptr));
  EXPECT_EQ(n, 100000u - sizeof dau);
  CloseHandle(h);
  EXPECT_EQ(docHet(ten), "ban moi");
}

TEST_F(FileBiGiu, OpeningForReadingReportsAMissingFile) {
  KetQua<intptr_t> mo = platform::moFileDoc(p("khong-co.msi"));
  ASSERT_TRUE(mo.loi);
  EXPECT_EQ(mo.loi.ma(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
