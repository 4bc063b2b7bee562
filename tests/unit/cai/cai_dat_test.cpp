// cai-dat and go-bo against a recording service manager and recording tools:
// what Wine's service manager cannot show (recovery actions and their flag,
// 1056, the update path that keeps other settings, the stop wait).
#include "cai/cai_dat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "cai/tuong_lua.h"
#include "support/moi_truong_gia.h"
#include "support/quan_ly_gia.h"

namespace {

using kiem_thu::ManHinhQuanLy;
namespace dv = platform::dv;

// Compared whole with the description the manager holds after both a creation and an update, so a
// change to the program's wording must be made here too.
const char* kMoTa = "ZEK VPN - trang quan tri WireGuard tren may chu (web http://127.0.0.1:8777)";
// Command lines as the recorder spells them: program and arguments parted by single blanks,
// without quotes even where an argument holds blanks. The same strings serve as expected entries
// in the call list and as keys into ketQuaLenh, so one wrong blank would leave a scripted failure
// unused.
const char* kThemQuyTac =
    "netsh advfirewall firewall add rule name=ZEK VPN (WireGuard UDP 51820) dir=in "
    "action=allow protocol=UDP localport=51820";
const char* kXoaQuyTac =
    "netsh advfirewall firewall delete rule name=ZEK VPN (WireGuard UDP 51820)";
const char* kXemQuyTac = "netsh advfirewall firewall show rule name=ZEK VPN (WireGuard UDP 51820)";
const char* kDungTacVu = "schtasks /end /tn ZEK VPN";
const char* kXoaTacVu = "schtasks /delete /tn ZEK VPN /f";
const char* kXemTacVu = "schtasks /query /tn ZEK VPN";
// The line ending is there on purpose: cai-dat passes a tool's output on unchanged, while go-bo's
// lines are expected without the trailing CR LF.
const KetQua<std::string> kLoiCongCu{"loi\r\n", Loi("exit status 1", 1)};
// What the queries print for a task and a rule that exist.
const char* kCoTacVu = "TaskName  Next Run Time  Status\r\nZEK VPN   N/A            Ready\r\n";
const char* kCoQuyTac = "Rule Name:  ZEK VPN (WireGuard UDP 51820)\r\nEnabled:  Yes\r\n";

// The fake seam with the console's error lines kept.
class MoiTruongManHinh : public kiem_thu::MoiTruongGia {
 public:
  // Appends without adding a line feed, so the comparison in the go-bo tests also proves that each
  // line was printed with its own.
  void inLoi(const std::string& vanBan) override { manHinhLoi += vanBan; }
  std::string manHinhLoi;
};

// Tools, sleeps and the manager record into one list, so the order shows.
class CaiDatTest : public ::testing::Test {
 public:
  CaiDatTest() {
    mt.quanLyGia = true;
    // The map is searched when a command runs, not now, so a test may fill ketQuaLenh at any time
    // before it calls caiDat or goBo. A command without an entry succeeds and prints nothing.
    mt.datKichBan([this](const kiem_thu::MoiTruongGia::LanChay& lan) {
      auto it = ketQuaLenh.find(lan.dong());
      return std::optional<KetQua<std::string>>(
          it == ketQuaLenh.end() ? KetQua<std::string>{"", Loi()} : it->second);
    });
  }

  // cai-dat's steps, the program put in place by a recording stand-in.
  Loi caiDat(int64_t congLang) {
    // Handed over on each call, so a test can change exe or loiExe between two installs.
    mt.datDuongDanChuongTrinh({exe, loiExe});
    return caiDatVoi(mt, congLang, [this](const std::string& chuongTrinh) {
      // Recorded before loiDat is looked at, so a copy that fails still shows up as the last call
      // made.
      m.goi.push_back("dat chuong trinh " + chuongTrinh);
      if (loiDat) return KetQua<std::string>{"", loiDat};
      return KetQua<std::string>{daDat.empty() ? chuongTrinh : daDat, Loi()};
    });
  }
  Loi goBo() {
    // The tunnel's removal is only recorded and answers with loiTunnel, which lets the tests check
    // its place among the other steps and fail it alone.
    return goBoVoi(mt, "rededo", [this] {
      m.goi.push_back("go tunnel");
      return loiTunnel;
    });
  }

  // An installed service with settings of its own beside ours.
  void daCai() {
    // The values differ from those a fresh install writes, so a test can tell a kept setting from
    // a replaced one: start type 3 becomes 2 on update, while error control 1 must stay 1 although
    // creation writes 0.
    m.tonTai = true;
    m.cauHinh.loai = dv::kLoaiTienTrinhRieng;
    m.cauHinh.kieuKhoiDong = 3;
    m.cauHinh.kiemSoatLoi = 1;
    m.cauHinh.dongLenh = "C:\\cu\\zekvpn.exe";
    m.cauHinh.nhomThuTu = "NhomRieng";
    m.cauHinh.phuThuoc = {"Tcpip", "Dhcp"};
    m.cauHinh.taiKhoan = "NT AUTHORITY\\LocalService";
    m.cauHinh.tenHienThi = "Ten cu";
    m.cauHinh.moTa = "mo ta cu";
  }

  MoiTruongManHinh mt;
  // A reference into mt, so it must be declared after it: members are initialised in declaration
  // order. Assigning a new ManHinhQuanLy to m resets the manager inside mt in place, and the call
  // list with it; the reference never moves to another object.
  ManHinhQuanLy& m = mt.quanLy;
  Loi loiTunnel;  // what the tunnel's removal gives
  std::string exe = "C:\\ZEK\\zekvpn.exe";
  Loi loiExe;
  std::string daDat;  // where the program was put; "" for where it runs
  Loi loiDat;
  std::map<std::string, KetQua<std::string>> ketQuaLenh;
  int64_t cong = 51820;  // the record's listen port
};

// Pins the whole order of a first install. The old rule is deleted before the new one is added,
// since netsh accepts several rules of one name and repeated installs would pile them up. Opening
// the service fails here because none exists, which leads to its creation; the start comes last,
// when description and recovery are in place, and the service's handle is closed before the
// manager's.
TEST_F(CaiDatTest, FreshInstallCreatesTheServiceWithRecoveryAndStartsIt) {
  ASSERT_FALSE(caiDat(cong));
  std::vector<std::string> mong = {kDungTacVu,
                                   kXoaTacVu,
                                   kXoaQuyTac,
                                   kThemQuyTac,
                                   "dat chuong trinh C:\\ZEK\\zekvpn.exe",
                                   "ket noi",
                                   "mo REDEDO",
                                   "tao REDEDO",
                                   "mo ta",
                                   "khoi phuc",
                                   "co loi thuong",
                                   "bat dau",
                                   "dong dich vu",
                                   "dong quan ly"};
  EXPECT_EQ(m.goi, mong);
  EXPECT_EQ(m.cauHinh.tenHienThi, "ZEK VPN");
  EXPECT_EQ(m.cauHinh.moTa, kMoTa);
  EXPECT_EQ(m.cauHinh.loai, 16u);
  EXPECT_EQ(m.cauHinh.kieuKhoiDong, 2u);
  EXPECT_EQ(m.cauHinh.kiemSoatLoi, 0u);
  EXPECT_EQ(m.cauHinh.taiKhoan, "");  // the local system account
  EXPECT_TRUE(m.cauHinh.phuThuoc.empty());
  EXPECT_EQ(m.cauHinh.nhomThuTu, "");
  // 86400 seconds are 24 hours, the time after which the failure count starts again from zero.
  EXPECT_EQ(m.khoiPhuc.datLaiSauGiay, 86400u);
  // An ASSERT rather than an EXPECT, because the loop below indexes three entries and would read
  // past the end of a shorter list.
  ASSERT_EQ(m.khoiPhuc.hanhDong.size(), 3u);
  // In milliseconds: the restarts wait 2, 10 and 30 seconds in turn.
  uint32_t cho[] = {2000, 10000, 30000};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m.khoiPhuc.hanhDong[i].loai, dv::kHanhDongKhoiDongLai);
    EXPECT_EQ(m.khoiPhuc.hanhDong[i].choMs, cho[i]);
  }
  EXPECT_TRUE(m.khoiPhucKhiLoiThuong);
}

// Each row installs twice on the same manager. C:\ZEK\zekvpn.exe is stored bare by the creation
// and in quotes by the update; a path with a blank or a tab is quoted both times, since Windows
// could otherwise take the part before the blank for the program.
TEST_F(CaiDatTest, CommandLineIsQuotedOnCreationOnlyForBlanksAndAlwaysOnUpdate) {
  struct Ca {
    std::string exe;
    std::string khiTao;
  } bang[] = {
      {"C:\\ZEK\\zekvpn.exe", "C:\\ZEK\\zekvpn.exe"},
      {"C:\\Program Files\\ZEK VPN\\zekvpn.exe", "\"C:\\Program Files\\ZEK VPN\\zekvpn.exe\""},
      {"C:\\ZEK\ttab\\zekvpn.exe", "\"C:\\ZEK\ttab\\zekvpn.exe\""},
  };
  for (const Ca& ca : bang) {
    // An empty manager makes the first caiDat below take the creation path; the second finds the
    // service just made and takes the update path.
    m = ManHinhQuanLy();
    exe = ca.exe;
    ASSERT_FALSE(caiDat(cong));
    EXPECT_EQ(m.cauHinh.dongLenh, ca.khiTao) << ca.exe;
    ASSERT_FALSE(caiDat(cong));
    EXPECT_EQ(m.cauHinh.dongLenh, "\"" + ca.exe + "\"") << ca.exe;
  }
}

// The service runs the installed copy, never the file cai-dat was started
// from, on creation and on update alike.
TEST_F(CaiDatTest, ServiceRunsTheInstalledCopy) {
  exe = "D:\\Downloads\\zekvpn.exe";
  daDat = "C:\\Program Files\\ZEK VPN\\zekvpn.exe";
  ASSERT_FALSE(caiDat(cong));
  EXPECT_EQ(m.cauHinh.dongLenh, "\"" + daDat + "\"");
  // Puts an older command line back in the manager, so the second check cannot pass on the value
  // left by the first install.
  daCai();
  ASSERT_FALSE(caiDat(cong));
  EXPECT_EQ(m.cauHinh.dongLenh, "\"" + daDat + "\"");
}

// The stop request answers "stopping", the first check still sees "stopping" and the second sees
// "stopped", which gives two pairs of wait and check before the settings are read. They are read
// before they are changed so that group, dependencies, account and error control can be written
// back as found. No separate description call is expected here, unlike on creation, yet the new
// description must be in place.
TEST_F(CaiDatTest, UpdateStopsTheServiceAndKeepsSettingsItDoesNotOwn) {
  daCai();
  m.tinhKhiDung = dv::kDangDung;
  m.tinhLanHoi = {dv::kDangDung, dv::kDaDung};
  ASSERT_FALSE(caiDat(cong));
  std::vector<std::string> mong = {kDungTacVu,
                                   kXoaTacVu,
                                   kXoaQuyTac,
                                   kThemQuyTac,
                                   "dat chuong trinh C:\\ZEK\\zekvpn.exe",
                                   "ket noi",
                                   "mo REDEDO",
                                   "lenh 1",
                                   "cho 250",
                                   "hoi",
                                   "cho 250",
                                   "hoi",
                                   "doc",
                                   "doi",
                                   "khoi phuc",
                                   "co loi thuong",
                                   "bat dau",
                                   "dong dich vu",
                                   "dong quan ly"};
  EXPECT_EQ(m.goi, mong);
  EXPECT_EQ(m.cauHinh.tenHienThi, "ZEK VPN");
  EXPECT_EQ(m.cauHinh.moTa, kMoTa);
  EXPECT_EQ(m.cauHinh.kieuKhoiDong, 2u);
  EXPECT_EQ(m.cauHinh.dongLenh, "\"C:\\ZEK\\zekvpn.exe\"");
  EXPECT_EQ(m.cauHinh.kiemSoatLoi, 1u);
  EXPECT_EQ(m.cauHinh.nhomThuTu, "NhomRieng");
  EXPECT_EQ(m.cauHinh.phuThuoc, (std::vector<std::string>{"Tcpip", "Dhcp"}));
  EXPECT_EQ(m.cauHinh.taiKhoan, "NT AUTHORITY\\LocalService");
  EXPECT_TRUE(m.khoiPhucKhiLoiThuong);
}

// Without the old settings an update could not write back the ones it does not own, so no change
// is made at all and the old display name stays. The install still goes on to the start and
// reports success.
TEST_F(CaiDatTest, UnreadableSettingsAreLeftAloneAndTheServiceStillStarts) {
  daCai();
  m.loiDoc = Loi("doc cau hinh dich vu REDEDO: loi", 5);
  ASSERT_FALSE(caiDat(cong));
  EXPECT_EQ(std::count(m.goi.begin(), m.goi.end(), "doi"), 0);
  EXPECT_EQ(m.cauHinh.tenHienThi, "Ten cu");
  EXPECT_EQ(m.goi.back(), "dong quan ly");
  EXPECT_NE(std::find(m.goi.begin(), m.goi.end(), "bat dau"), m.goi.end());
}

TEST_F(CaiDatTest, AlreadyRunningCountsAsStartedOtherStartErrorsDoNot) {
  struct Ca {
    long ma;
    bool thanhCong;
  } bang[] = {{1056, true}, {1058, false}, {1053, false}};
  for (const Ca& ca : bang) {
    m = ManHinhQuanLy();
    daCai();
    m.loiBatDau = Loi("bat dich vu REDEDO: loi " + std::to_string(ca.ma), ca.ma);
    Loi loi = caiDat(cong);
    // A Loi counts as true when it holds an error, so !loi means the install succeeded.
    EXPECT_EQ(!loi, ca.thanhCong) << ca.ma;
    if (!ca.thanhCong) {
      EXPECT_EQ(loi.text(),
                "khong bat duoc dich vu: bat dich vu REDEDO: loi " + std::to_string(ca.ma));
      EXPECT_EQ(loi.ma(), ca.ma);
    }
    // The manager's handle is closed last whether the start succeeded or failed.
    EXPECT_EQ(m.goi.back(), "dong quan ly");
  }
}

// Both recovery calls fail on the creation path, and the service is still started. A description
// that cannot be set is treated otherwise: there the new service is deleted again.
TEST_F(CaiDatTest, RecoverySettingsThatFailAreIgnored) {
  m.loiKhoiPhuc = Loi("dat khoi phuc dich vu REDEDO: loi", 124);
  m.loiCo = Loi("dat co khoi phuc dich vu REDEDO: loi", 124);
  EXPECT_FALSE(caiDat(cong));
  EXPECT_NE(std::find(m.goi.begin(), m.goi.end(), "bat dau"), m.goi.end());
}

// The rule opens the port WireGuard listens on, not always 51820; a port no
// rule can hold stops the install before anything is changed.
TEST_F(CaiDatTest, TheRuleOpensTheStoredListenPort) {
  cong = 443;
  ASSERT_FALSE(caiDat(cong));
  // Only localport follows the stored port. The name keeps its 51820, because deleting, querying
  // and changing the rule all find it by that fixed name.
  const std::string them443 =
      "netsh advfirewall firewall add rule name=ZEK VPN (WireGuard UDP 51820) dir=in "
      "action=allow protocol=UDP localport=443";
  EXPECT_EQ(std::count(m.goi.begin(), m.goi.end(), them443), 1);
  EXPECT_EQ(std::count(m.goi.begin(), m.goi.end(), kThemQuyTac), 0);

  ketQuaLenh[them443] = {"loi\r\n", Loi("exit status 1", 1)};
  EXPECT_EQ(caiDat(cong).text(), "mo cong 443 loi: exit status 1 - loi\r\n");

  // 0 and 65536 lie just outside the range. The port travels as int64_t, so it reaches the check
  // unwrapped: cut to 16 bits, 70000 would become 4464 and pass as valid.
  for (int64_t sai : {0, -5, 65536, 70000}) {
    m = ManHinhQuanLy();
    Loi loi = caiDat(sai);
    EXPECT_EQ(loi.text(), "mo cong " + std::to_string(sai) + " loi: cong " + std::to_string(sai) +
                              " ngoai 1-65535");
    // An empty list shows that the port is checked even before the old task and rule are deleted.
    EXPECT_TRUE(m.goi.empty()) << sai;
  }
}

// On a machine that never had them, both deletes fail as a matter of course, so their errors must
// not end the install.
TEST_F(CaiDatTest, OldRuleAndTaskFailuresAreIgnored) {
  ketQuaLenh[kXoaTacVu] = {"ERROR: not found", Loi("exit status 1", 1)};
  ketQuaLenh[kXoaQuyTac] = {"No rules match", Loi("exit status 1", 1)};
  EXPECT_FALSE(caiDat(cong));
}

// Each failure ends the install at once with its text; nothing after it runs.
TEST_F(CaiDatTest, FailuresEndTheInstallWithTheirText) {
  struct Ca {
    const char* ten;
    std::function<void(CaiDatTest&)> chuanBi;
    std::string loi;
    long ma;
    std::string buocCuoi;  // the last call made
  } bang[] = {
      {"duong dan", [](CaiDatTest& t) { t.loiExe = Loi("readlink: loi", 2); },
       "khong lay duoc duong dan chuong trinh: readlink: loi", 2, ""},
      {"them quy tac",
       [](CaiDatTest& t) {
         t.ketQuaLenh[kThemQuyTac] = {"The requested operation requires elevation.\r\n",
                                      Loi("exit status 1", 1)};
       },
       "mo cong 51820 loi: exit status 1 - The requested operation requires elevation.\r\n", 1,
       kThemQuyTac},
      {"chep chuong trinh",
       [](CaiDatTest& t) {
         // The copy is made before the manager is contacted, so this failure leaves an installed
         // service neither stopped nor changed.
         t.loiDat = Loi("mo C:\\Program Files\\ZEK VPN\\zekvpn.exe.moi: loi", 5);
       },
       "khong chep duoc chuong trinh: mo C:\\Program Files\\ZEK VPN\\zekvpn.exe.moi: loi", 5,
       "dat chuong trinh C:\\ZEK\\zekvpn.exe"},
      {"ket noi", [](CaiDatTest& t) { t.m.loiKetNoi = Loi("ket noi: bi tu choi", 5); },
       "khong mo duoc trinh quan ly dich vu: ket noi: bi tu choi", 5, "ket noi"},
      {"tao", [](CaiDatTest& t) { t.m.loiTao = Loi("tao dich vu REDEDO: loi", 1073); },
       "khong tao duoc dich vu: tao dich vu REDEDO: loi", 1073, "dong quan ly"},
      {"cap nhat",
       [](CaiDatTest& t) {
         // The service must already exist, or the install would create it and never reach the
         // failing change.
         t.daCai();
         t.m.loiDoi = Loi("doi cau hinh dich vu REDEDO: loi", 87);
       },
       "khong cap nhat duoc dich vu: doi cau hinh dich vu REDEDO: loi", 87, "dong quan ly"},
  };
  for (Ca& ca : bang) {
    // All rows share one fixture, so everything a row may set is cleared first. chuanBi has to run
    // after this, or its failure would be wiped out again.
    m = ManHinhQuanLy();
    loiExe = Loi();
    loiDat = Loi();
    ketQuaLenh.clear();
    ca.chuanBi(*this);
    Loi loi = caiDat(cong);
    EXPECT_EQ(loi.text(), ca.loi) << ca.ten;
    EXPECT_EQ(loi.ma(), ca.ma) << ca.ten;
    // The row whose path lookup fails makes no call at all, and back() on an empty vector is
    // undefined.
    EXPECT_EQ(m.goi.empty() ? "" : m.goi.back(), ca.buocCuoi) << ca.ten;
    EXPECT_EQ(std::count(m.goi.begin(), m.goi.end(), "bat dau"), 0) << ca.ten;
  }
}

// The description is set in a call of its own after the creation, so its failure would leave a
// half-made service behind. The install deletes it while the handle is still open, and the error
// reads as a failed creation.
TEST_F(CaiDatTest, ServiceWithoutItsDescriptionIsDeletedAgain) {
  m.loiMoTa = Loi("dat mo ta dich vu REDEDO: loi", 1);
  Loi loi = caiDat(cong);
  EXPECT_EQ(loi.text(), "khong tao duoc dich vu: dat mo ta dich vu REDEDO: loi");
  EXPECT_FALSE(m.tonTai);
  std::vector<std::string> duoi(m.goi.end() - 5, m.goi.end());
  EXPECT_EQ(duoi, (std::vector<std::string>{"tao REDEDO", "mo ta", "xoa", "dong dich vu",
                                            "dong quan ly"}));
}

// Each check follows a wait of 250 ms, so both counts must equal soLanHoi, and 40 of them make the
// 10 seconds in the last row's text. Error 1062, a service that is not running, counts as stopped;
// another error from the request ends the stop without a single check, as does an answer of
// "stopped".
TEST_F(CaiDatTest, StopWaitEndsOnStoppedOnErrorOrAfterFortyChecks) {
  struct Ca {
    const char* ten;
    Loi loiDung;
    uint32_t tinhKhiDung;
    std::deque<uint32_t> tinhLanHoi;
    Loi loiHoi;
    size_t soLanHoi;
    std::string loi;  // what the stop gives
  } bang[] = {
      {"khong chay", Loi("khong chay", 1062), dv::kDangChay, {}, Loi(), 0, ""},
      {"tu choi",
       Loi("dieu khien dich vu REDEDO: loi", 5),
       dv::kDangChay,
       {},
       Loi(),
       0,
       "dieu khien dich vu REDEDO: loi"},
      {"dung ngay", Loi(), dv::kDaDung, {}, Loi(), 0, ""},
      {"dung sau hai lan hoi", Loi(), dv::kDangDung, {dv::kDangDung, dv::kDaDung}, Loi(), 2, ""},
      {"hoi loi",
       Loi(),
       dv::kDangDung,
       {},
       Loi("hoi trang thai REDEDO: loi", 6),
       1,
       "hoi trang thai REDEDO: loi"},
      {"khong bao gio dung", Loi(), dv::kDangDung, {}, Loi(), 40, "van chua dung sau 10 giay"},
  };
  for (Ca& ca : bang) {
    m = ManHinhQuanLy();
    m.loiDung = ca.loiDung;
    m.tinhKhiDung = ca.tinhKhiDung;
    m.tinhLanHoi = ca.tinhLanHoi;
    m.loiHoi = ca.loiHoi;
    {
      kiem_thu::DichVuGia s(m);
      EXPECT_EQ(dungDichVu(mt, s).text(), ca.loi) << ca.ten;
    }
    EXPECT_EQ(m.goi.front(), "lenh 1") << ca.ten;
    EXPECT_EQ(static_cast<size_t>(std::count(m.goi.begin(), m.goi.end(), "hoi")), ca.soLanHoi)
        << ca.ten;
    EXPECT_EQ(static_cast<size_t>(std::count(m.goi.begin(), m.goi.end(), "cho 250")), ca.soLanHoi)
        << ca.ten;
  }
}

TEST_F(CaiDatTest, UninstallRemovesEverythingInOrder) {
  daCai();
  // The stop request answers "stopped" at once, so no wait or check appears in the expected list.
  m.tinhKhiDung = dv::kDaDung;
  EXPECT_FALSE(goBo());
  std::vector<std::string> mong = {"ket noi",      "mo REDEDO",   "lenh 1",  "xoa",
                                   "dong dich vu", kDungTacVu,    kXoaTacVu, "go tunnel",
                                   kXoaQuyTac,     "dong quan ly"};
  EXPECT_EQ(m.goi, mong);
  EXPECT_FALSE(m.tonTai);
  EXPECT_EQ(mt.manHinhLoi, "");
  EXPECT_TRUE(mt.dongNhatKy().empty());
}

// What is not installed is not left behind: a service the manager does not
// know, a task or a rule whose removal fails while its query fails or does
// not name it (Wine's schtasks answers a query with nothing).
TEST_F(CaiDatTest, UninstallOfWhatIsNotThereSucceeds) {
  // Makes the removals and both queries fail; the task's query is then replaced by one that
  // succeeds with empty output. The rule thus covers a failing query and the task an answer that
  // does not name it.
  for (const char* lenh : {kDungTacVu, kXoaTacVu, kXemTacVu, kXoaQuyTac, kXemQuyTac}) {
    ketQuaLenh[lenh] = kLoiCongCu;
  }
  ketQuaLenh[kXemTacVu] = {"", Loi()};
  EXPECT_FALSE(goBo());
  std::vector<std::string> mong = {"ket noi",   "mo REDEDO", kDungTacVu, kXoaTacVu,     kXemTacVu,
                                   "go tunnel", kXoaQuyTac,  kXemQuyTac, "dong quan ly"};
  EXPECT_EQ(m.goi, mong);
  EXPECT_EQ(mt.manHinhLoi, "");
}

// A failed step stops none of the others; each prints and logs its line, and
// the error names what is left.
TEST_F(CaiDatTest, UninstallTriesEveryStepAndNamesWhatRemains) {
  const std::string kDichVu = "khong go bo het duoc ZEK VPN, con lai: dich vu REDEDO";
  struct Ca {
    const char* ten;
    std::function<void(CaiDatTest&)> chuanBi;
    std::vector<std::string> dong;  // the failed steps' lines
    std::string loi;
  } bang[] = {
      {"ket noi",
       [](CaiDatTest& t) { t.m.loiKetNoi = Loi("ket noi: bi tu choi", 5); },
       {"khong mo duoc trinh quan ly dich vu: ket noi: bi tu choi"},
       kDichVu},
      {"mo dich vu",
       [](CaiDatTest& t) {
         t.daCai();
         t.m.loiMo = Loi("mo dich vu REDEDO: bi tu choi", 5);
       },
       {"khong mo duoc dich vu: mo dich vu REDEDO: bi tu choi"},
       kDichVu},
      {"khong dung",
       [](CaiDatTest& t) {
         t.daCai();
         // The deletion itself goes through here, as no line about it is expected, yet the service
         // is still named as left: Windows only marks a running service for deletion and drops it
         // once it has stopped.
         t.m.tinhKhiDung = dv::kDangDung;
       },
       {"khong dung duoc dich vu: van chua dung sau 10 giay"},
       kDichVu},
      {"xoa dich vu",
       [](CaiDatTest& t) {
         t.daCai();
         t.m.loiXoa = Loi("xoa dich vu REDEDO: bi tu choi", 5);
       },
       {"khong xoa duoc dich vu: xoa dich vu REDEDO: bi tu choi"},
       kDichVu},
      {"tunnel",
       [](CaiDatTest& t) {
         t.loiTunnel =
             Loi("khong go duoc tunnel 'rededo': exit status 1 - Error: Access is denied.");
       },
       {"khong go duoc tunnel 'rededo': exit status 1 - Error: Access is denied."},
       "khong go bo het duoc ZEK VPN, con lai: tunnel 'rededo'"},
      {"tac vu",
       [](CaiDatTest& t) {
         t.ketQuaLenh[kXoaTacVu] = kLoiCongCu;
         // The query has to succeed and name the task. Were it to fail as well, the task would
         // count as absent and the failed delete would not be reported.
         t.ketQuaLenh[kXemTacVu] = {kCoTacVu, Loi()};
       },
       {"khong xoa duoc tac vu ZEK VPN: exit status 1 - loi"},
       "khong go bo het duoc ZEK VPN, con lai: tac vu ZEK VPN"},
      {"luat tuong lua",
       [](CaiDatTest& t) {
         t.ketQuaLenh[kXoaQuyTac] = kLoiCongCu;
         t.ketQuaLenh[kXemQuyTac] = {kCoQuyTac, Loi()};
       },
       {"khong xoa duoc luat tuong lua: exit status 1 - loi"},
       "khong go bo het duoc ZEK VPN, con lai: luat tuong lua"},
      {"tat ca",
       [](CaiDatTest& t) {
         // A failed stop does not keep the deletion from being tried, so the service gives two
         // lines but is named once in the error. The names follow the order of the steps: service,
         // task, tunnel, rule.
         t.daCai();
         t.m.loiXoa = Loi("xoa dich vu REDEDO: bi tu choi", 5);
         t.m.loiDung = Loi("dieu khien dich vu REDEDO: bi tu choi", 5);
         t.loiTunnel = Loi("khong go duoc tunnel 'rededo': exit status 1 - x");
         t.ketQuaLenh[kXoaTacVu] = kLoiCongCu;
         t.ketQuaLenh[kXemTacVu] = {kCoTacVu, Loi()};
         t.ketQuaLenh[kXoaQuyTac] = kLoiCongCu;
         t.ketQuaLenh[kXemQuyTac] = {kCoQuyTac, Loi()};
       },
       {"khong dung duoc dich vu: dieu khien dich vu REDEDO: bi tu choi",
        "khong xoa duoc dich vu: xoa dich vu REDEDO: bi tu choi",
        "khong xoa duoc tac vu ZEK VPN: exit status 1 - loi",
        "khong go duoc tunnel 'rededo': exit status 1 - x",
        "khong xoa duoc luat tuong lua: exit status 1 - loi"},
       "khong go bo het duoc ZEK VPN, con lai: dich vu REDEDO, tac vu ZEK VPN, tunnel 'rededo', "
       "luat tuong lua"},
  };
  for (Ca& ca : bang) {
    m = ManHinhQuanLy();
    ketQuaLenh.clear();
    loiTunnel = Loi();
    // mt lives through all rows, so its console text and its log are emptied by hand; resetting m
    // does not touch them.
    mt.manHinhLoi.clear();
    mt.xoaNhatKy();
    ca.chuanBi(*this);
    Loi loi = goBo();
    EXPECT_EQ(loi.text(), ca.loi) << ca.ten;
    std::string manHinh;
    std::vector<std::string> nhatKy;
    for (const std::string& d : ca.dong) {
      manHinh += d + "\n";
      nhatKy.push_back("Go bo: " + d);
    }
    // The closing summary goes to the log and into the returned error, but not to the console
    // text, which holds just the failed steps' lines.
    nhatKy.push_back("Go bo: " + ca.loi);
    EXPECT_EQ(mt.manHinhLoi, manHinh) << ca.ten;
    EXPECT_EQ(mt.dongNhatKy(), nhatKy) << ca.ten;
    // These four steps do not need the service manager, so each must run exactly once even in the
    // rows where connecting or opening the service fails.
    for (const char* buoc : {kDungTacVu, kXoaTacVu, "go tunnel", kXoaQuyTac}) {
      EXPECT_EQ(std::count(m.goi.begin(), m.goi.end(), buoc), 1) << ca.ten << ": " << buoc;
    }
  }
}

// The settings' new port carried to the rule cai-dat made.
TEST(TuongLua, TheRuleFollowsANewPortOnlyWhereItExists) {
  const std::string kXem =
      "netsh advfirewall firewall show rule name=ZEK VPN (WireGuard UDP 51820)";
  // The rule is changed in place and keeps its name, 51820 included, so a later query or delete
  // still finds it.
  const std::string kDat =
      "netsh advfirewall firewall set rule name=ZEK VPN (WireGuard UDP 51820) new localport=443";
  const KetQua<std::string> kThatBai{"loi gia\r\n", Loi("exit status 1", 1)};
  // A command missing from ketQua succeeds with no output. For the query that is enough to count
  // the rule as present: here the exit status decides, while go-bo also looks for the name in the
  // output. A failing query means there is no rule to follow the port, which is no error. Port 0
  // is refused before any command runs.
  const struct {
    const char* ten;
    int64_t cong;
    std::map<std::string, KetQua<std::string>> ketQua;
    std::vector<std::string> goi;
    std::string loi;
  } bang[] = {
      {"co quy tac", 443, {}, {kXem, kDat}, ""},
      {"chua cai: khong co quy tac", 443, {{kXem, kThatBai}}, {kXem}, ""},
      {"dat loi",
       443,
       {{kDat, kThatBai}},
       {kXem, kDat},
       "doi cong tuong lua sang 443 loi: exit status 1 - loi gia\r\n"},
      {"cong ngoai khoang", 0, {}, {}, "doi cong tuong lua sang 0 loi: cong 0 ngoai 1-65535"},
  };
  for (const auto& ca : bang) {
    std::vector<std::string> goi;
    // The runner is passed in, so no real netsh is called; it joins program and arguments with
    // single blanks to match the spelling of kXem and kDat.
    Loi loi = doiCongQuyTacVoi(
        ca.cong, [&](const std::string& ten, const std::vector<std::string>& tham) {
          std::string dong = ten;
          for (const std::string& t : tham) dong += " " + t;
          goi.push_back(dong);
          auto it = ca.ketQua.find(dong);
          return it == ca.ketQua.end() ? KetQua<std::string>{"", Loi()} : it->second;
        });
    EXPECT_EQ(goi, ca.goi) << ca.ten;
    EXPECT_EQ(loi.text(), ca.loi) << ca.ten;
  }
}

}  // namespace
