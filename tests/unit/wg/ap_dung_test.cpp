#include "wg/ap_dung.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "data/cau_hinh_wg.h"
#include "platform/files.h"
#include "wg/cong_cu_gia.h"
#include "wg/trang_thai.h"

namespace fs = std::filesystem;

namespace {

// Arrives as giaTri with no error set: a machine without WireGuard still counts as a successful
// write.
const char* const kChuaCai =
    "Da ghi cau hinh, NHUNG chua thay WireGuard cai tren may (C:\\Program Files\\WireGuard). "
    "Cai WireGuard roi bam 'Ap dung' lai.";
const char* const kDaDongBo = "Da cap nhat cau hinh (khong lam rot may dang ket noi).";
const char* const kDaCai = "Da cai & bat tunnel 'rededo'.";

// What sc prints for an existing tunnel service.
const char* const kScCo =
    "\r\nSERVICE_NAME: WireGuardTunnel$rededo\r\n        TYPE               : 10  WIN32_OWN_PROCESS"
    "\r\n        STATE              : 4  RUNNING\r\n";

// One peer is enabled and one disabled, so the expected server text depends on the Bat flag.
// Nothing is saved to the record here: apDung follows changes made to cfg in memory.
class ApDung : public kiem_thu::CongCuGia {
 protected:
  void SetUp() override {
    CongCuGia::SetUp();
    MayKhach a;
    a.Ten = "Ke toan";
    a.DiaChiVPN = "10.0.0.2";
    a.KhoaCong = "PUB-A";
    a.Bat = true;
    MayKhach b = a;
    b.Ten = "Da khoa";
    b.DiaChiVPN = "10.0.0.3";
    b.KhoaCong = "PUB-B";
    b.Bat = false;
    cfg.Peers = {a, b};
  }

  std::string fileDayDu() const { return file("rededo.conf"); }
  std::string fileRutGon() const { return file("rededo.sync.conf"); }
  // Recorded arguments are joined by tabs. syncconf gets the short file because wg does not accept
  // wg-quick style keys such as Address; the installer gets the full one.
  std::string lenhDongBo() const { return "syncconf\trededo\t" + fileRutGon(); }
  std::string lenhCai() const { return "/installtunnelservice\t" + fileDayDu(); }
  const std::string lenhSc = "query\tWireGuardTunnel$rededo";
};

TEST_F(ApDung, WithoutWireGuardWritesBothFilesAndOnlyWarns) {
  cai(kSc);
  kichBan(kSc, kScCo);
  KetQua<std::string> kq = wg.apDung();
  EXPECT_FALSE(kq.loi) << kq.loi.text();
  EXPECT_EQ(kq.giaTri, kChuaCai);
  EXPECT_EQ(kiem_thu::docHet(fileDayDu()), cauHinhMayChu(cfg, true));
  EXPECT_EQ(kiem_thu::docHet(fileRutGon()), cauHinhMayChu(cfg, false));
  // The comparisons above use cauHinhMayChu on both sides, so this checks independently that the
  // full form really carries an address.
  EXPECT_NE(kiem_thu::docHet(fileDayDu()).find("Address = "), std::string::npos);
#ifndef _WIN32
  // Both files must be mode 0600, readable and writable by the owner alone, since they belong to a
  // server that has a private key. Windows does not express access through these bits.
  for (const std::string& f : {fileDayDu(), fileRutGon()}) {
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << f;
  }
#endif
  // sc would have reported a running tunnel, yet it is never asked: the check for WireGuard comes
  // first.
  EXPECT_TRUE(cacLanGoi(kSc).empty());

  // Removal reports the absence as an error, while the status call just reads as not running.
  EXPECT_EQ(wg.goTunnel().text(), "chua cai WireGuard");
  TrangThaiWG tt = wg.trangThaiWG();
  EXPECT_FALSE(tt.dangChay);
  EXPECT_TRUE(tt.peers.empty());
}

// A process ended mid-write leaves its temporary server file; the next apply
// removes it, and only it.
TEST_F(ApDung, TemporaryServerFilesLeftByAnEndedWriterAreRemoved) {
  cai(kSc);
  kichBan(kSc, kScCo);
  const std::vector<std::string> boLai = {file("rededo.conf.4242.1.tmp"),
                                          file("rededo.sync.conf.4242.2.tmp")};
  // Also ends in .tmp but does not belong to a server file, so a clean-up that matched the
  // extension alone would fail here.
  const std::string khac = file("rededo.json.tmp");
  for (const std::string& f : boLai) kiem_thu::ghiHet(f, "PrivateKey = ...");
  kiem_thu::ghiHet(khac, "{}");
  // WireGuard is not installed in this test, so the clean-up must also happen on the path that
  // ends in the warning.
  KetQua<std::string> kq = wg.apDung();
  EXPECT_FALSE(kq.loi) << kq.loi.text();
  for (const std::string& f : boLai) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::exists(khac));
}

// sc decides between synchronising and installing, by the two words alone.
TEST_F(ApDung, ScQueryChoosesBetweenSyncAndInstall) {
  struct Ca {
    const char* ten;
    bool coSc;
    std::string ra, loi;
    int ma;
    bool dongBo;
  };
  // The exit status does not decide: SERVICE_NAME on standard error with status 1 still means
  // synchronise, while empty output with status 1 means install. A stopped service counts as
  // existing too. The address never changes between rows, so no row triggers a reinstall.
  const Ca ca[] = {
      {"running service", true, kScCo, "", 0, true},
      {"stopped service, STATE alone", true, "        STATE              : 1  STOPPED\n", "", 0,
       true},
      {"words on standard error, non-zero exit", true, "", "SERVICE_NAME: x\n", 1, true},
      {"service missing (Windows)", true,
       "[SC] OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an "
       "installed service.\r\n",
       "", 1060, false},
      {"service missing (Wine): no output", true, "", "", 1, false},
      {"sc cannot be started", false, "", "", 0, false},
  };
  cai(kWg);
  cai(kWireGuard);
  for (const Ca& c : ca) {
    SCOPED_TRACE(c.ten);
    quenLanGoi();
    if (c.coSc) {
      cai(kSc);
      kichBan(kSc, c.ra, c.loi, c.ma);
    } else {
      // Takes away the sc that earlier rows installed; a query that cannot start is treated as no
      // service.
      go(kSc);
    }
    KetQua<std::string> kq = wg.apDung();
    EXPECT_FALSE(kq.loi) << kq.loi.text();
    EXPECT_EQ(kq.giaTri, c.dongBo ? kDaDongBo : kDaCai);
    EXPECT_EQ(cacLanGoi(kWg),
              c.dongBo ? std::vector<std::string>{lenhDongBo()} : std::vector<std::string>{});
    EXPECT_EQ(cacLanGoi(kWireGuard),
              c.dongBo ? std::vector<std::string>{} : std::vector<std::string>{lenhCai()});
    if (c.coSc) {
      EXPECT_EQ(cacLanGoi(kSc), std::vector<std::string>{lenhSc});
    }
  }
}

// The short file given to syncconf holds no address, so a changed one takes effect only through
// uninstall and install. The new address is compared with the one in the full file on disk before
// that file is replaced.
TEST_F(ApDung, ANewAddressOrMaskInstallsTheRunningTunnelAgain) {
  cfg.DiaChiMC = "10.0.0.1";
  cfg.MaskMang = 24;
  cai(kWg);
  cai(kWireGuard);
  cai(kSc);
  kichBan(kSc, kScCo);
  const std::vector<std::string> caiLai = {"/uninstalltunnelservice\trededo", lenhCai()};
  struct Buoc {
    const char* ten;
    int64_t mask;
    std::vector<std::string> wireguard;  // the calls of wireguard.exe
    std::string ra;
  };
  // Each row depends on the file left by the one before: 24 after 24 synchronises, 16 against a
  // stored /24 reinstalls, 16 again synchronises, and 24 against /16 reinstalls.
  const Buoc cac[] = {
      // No earlier file: nothing to compare with, synchronised.
      {"first apply", 24, {}, kDaDongBo},
      {"same address", 24, {}, kDaDongBo},
      {"wider mask", 16, caiLai,
       "Da cai lai tunnel 'rededo' de doi dia chi sang 10.0.0.1/16 (may dang ket noi se ket noi "
       "lai)."},
      {"after it", 16, {}, kDaDongBo},
      {"narrower again", 24, caiLai,
       "Da cai lai tunnel 'rededo' de doi dia chi sang 10.0.0.1/24 (may dang ket noi se ket noi "
       "lai)."},
  };
  for (const Buoc& b : cac) {
    SCOPED_TRACE(b.ten);
    quenLanGoi();
    cfg.MaskMang = b.mask;
    KetQua<std::string> kq = wg.apDung();
    EXPECT_FALSE(kq.loi) << kq.loi.text();
    EXPECT_EQ(kq.giaTri, b.ra);
    EXPECT_EQ(cacLanGoi(kWireGuard), b.wireguard);
    // The two routes exclude each other: a reinstall reads the full file, so no syncconf follows
    // it.
    EXPECT_EQ(cacLanGoi(kWg), b.wireguard.empty() ? std::vector<std::string>{lenhDongBo()}
                                                  : std::vector<std::string>{});
  }

  // An uninstall that fails keeps the old file, so the next apply tries again.
  cfg.MaskMang = 20;
  kichBan(kWireGuard, "", "Access is denied.\r\n", 5);
  KetQua<std::string> kq = wg.apDung();
  EXPECT_EQ(kq.loi.text(), "go tunnel de doi dia chi loi: exit status 5 - Access is denied.\r\n");
  // Still /24 from the last row. Had /20 been written before the uninstall failed, the next apply
  // would see no difference and merely synchronise, leaving the tunnel on its old address.
  EXPECT_NE(kiem_thu::docHet(fileDayDu()).find("Address = 10.0.0.1/24\n"), std::string::npos);
  kichBan(kWireGuard, "", "", 0);
  // Drops the failed uninstall from the record, so the list below holds just the retry.
  quenLanGoi();
  kq = wg.apDung();
  EXPECT_FALSE(kq.loi) << kq.loi.text();
  EXPECT_EQ(cacLanGoi(kWireGuard), caiLai);
  EXPECT_NE(kiem_thu::docHet(fileDayDu()).find("Address = 10.0.0.1/20\n"), std::string::npos);
}

// The process ends (a kill, a crash, the service stopped) while the tunnel is
// being installed again for a new mask: the files already hold the new
// address, the installed tunnel still has the old one. The next apply, in a
// new process, still installs it again, once.
TEST_F(ApDung, AnApplyCutShortWhileTheAddressChangesIsFinishedByTheNext) {
  cfg.MaskMang = 24;
  cai(kWg);
  cai(kWireGuard);
  cai(kSc);
  kichBan(kSc, kScCo);
  ASSERT_FALSE(wg.apDung().loi);
  cfg.MaskMang = 16;
  // What the cut-short apply did before its uninstall: both files written,
  // with the installed tunnel's address kept.
  ASSERT_FALSE(wg.ghiCauHinhMayChu("10.0.0.1/24").loi);
  ASSERT_NE(kiem_thu::docHet(fileDayDu()).find("Address = 10.0.0.1/16\n"), std::string::npos);

  DieuKhienWG sau(mt, so);
  const std::vector<std::string> caiLai = {"/uninstalltunnelservice\trededo", lenhCai()};
  quenLanGoi();
  KetQua<std::string> kq = sau.apDung();
  EXPECT_FALSE(kq.loi) << kq.loi.text();
  EXPECT_EQ(cacLanGoi(kWireGuard), caiLai);
  quenLanGoi();
  kq = sau.apDung();
  EXPECT_EQ(kq.giaTri, kDaDongBo) << "installed again once only";
  EXPECT_EQ(cacLanGoi(kWireGuard), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(fs::u8path(file("rededo.dia-chi-cu"))));
}

TEST_F(ApDung, FailedCommandGivesItsStatusAndWholeOutput) {
  struct Ca {
    const char* ten;
    bool daCai;
    CongCu lenh;
    std::string ra, loi;
    int ma;
    std::string mongDoi;
  };
  // The error is a prefix, the exit status, a dash, then standard output followed by standard
  // error with line ends kept. With no output the text still ends in the dash and a space.
  const Ca ca[] = {
      {"syncconf", true, kWg, "Line unrecognized: `Foo'\n", "Configuration parsing error\n", 1,
       "syncconf loi: exit status 1 - Line unrecognized: `Foo'\nConfiguration parsing error\n"},
      {"install", false, kWireGuard, "", "Access is denied.\r\n", 5,
       "cai tunnel loi: exit status 5 - Access is denied.\r\n"},
      {"install without output", false, kWireGuard, "", "", 2, "cai tunnel loi: exit status 2 - "},
      // wg echoes a key it cannot take: it must reach no log, page or error.
      {"key echoed", true, kWg, "",
       "Key is not the correct length or format: `yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk='\n",
       1,
       "syncconf loi: exit status 1 - Key is not the correct length or format: `[khoa da an]'\n"},
  };
  cai(kWg);
  cai(kWireGuard);
  cai(kSc);
  for (const Ca& c : ca) {
    SCOPED_TRACE(c.ten);
    kichBan(kSc, c.daCai ? kScCo : "");
    // Both tools go back to success before the row's own failure is set; otherwise the status 5 of
    // the install row would carry over into later rows.
    kichBan(kWg, "", "", 0);
    kichBan(kWireGuard, "", "", 0);
    kichBan(c.lenh, c.ra, c.loi, c.ma);
    KetQua<std::string> kq = wg.apDung();
    EXPECT_EQ(kq.loi.text(), c.mongDoi);
    EXPECT_EQ(kq.giaTri, "");
    // Nothing is rolled back.
    EXPECT_EQ(kiem_thu::docHet(fileRutGon()), cauHinhMayChu(cfg, false));
  }
}

TEST_F(ApDung, InstallWithWireguardExeMissingReportsTheStartError) {
  // wg alone is enough to pass the check for WireGuard, so the failure comes later, when the
  // installer is started.
  cai(kWg);
  cai(kSc);
  kichBan(kSc, "");
  KetQua<std::string> kq = wg.apDung();
  const std::string dau = "cai tunnel loi: khong chay duoc ";
  ASSERT_EQ(kq.loi.text().rfind(dau, 0), 0u) << kq.loi.text();
  EXPECT_NE(kq.loi.text().find("wireguard.exe: "), std::string::npos) << kq.loi.text();
  // The middle of the message is the system's own wording, so only its ends and the program name
  // are checked. A tool that never started has no output after the dash.
  EXPECT_EQ(kq.loi.text().substr(kq.loi.text().size() - 3), " - ");
  EXPECT_TRUE(cacLanGoi(kWg).empty());
}

TEST_F(ApDung, UnwritableServerFileStopsBeforeAnyCommand) {
  cai(kWg);
  cai(kSc);
  kichBan(kSc, kScCo);
  // A folder in the place of the full file makes the final rename fail on every platform.
  fs::create_directories(fs::u8path(fileDayDu()));
  kiem_thu::ghiHet(fileRutGon(), "cu");
  // The file system's own error, unchanged: the new text is written beside
  // the file and cannot be renamed over a folder.
  const std::string tamThu = fileDayDu() + ".thu";
  kiem_thu::ghiHet(tamThu, "x");
  // Performs the same failing rename directly to obtain this system's wording, which the expected
  // ending is then cut from.
  std::string mongDoi = platform::doiTen(tamThu, fileDayDu()).text();
  ASSERT_NE(mongDoi, "");
  fs::remove(fs::u8path(tamThu));

  KetQua<std::string> kq = wg.apDung();
  // Only the temporary name differs: "<file>.<process>.<n>.tmp".
  const std::string sau = ".tmp" + mongDoi.substr(mongDoi.find(" -> "));
  const std::string& loi = kq.loi.text();
  EXPECT_EQ(loi.rfind("doi ten " + fileDayDu() + ".", 0), 0u) << loi;
  // The length is tested first because the subtraction is unsigned: a shorter message would wrap
  // round and make compare throw.
  EXPECT_TRUE(loi.size() > sau.size() && loi.compare(loi.size() - sau.size(), sau.size(), sau) == 0)
      << loi << "\n"
      << mongDoi;
  EXPECT_EQ(kq.giaTri, "");
  // The full file is written first, so its failure leaves the short one with its old content.
  EXPECT_EQ(kiem_thu::docHet(fileRutGon()), "cu");
  EXPECT_TRUE(cacLanGoi(kSc).empty());
  EXPECT_TRUE(cacLanGoi(kWg).empty());

  KetQua<FileMayChu> ghi = wg.ghiCauHinhMayChu();
  EXPECT_TRUE(ghi.loi);
  // Both paths are filled in even when the write fails.
  EXPECT_EQ(ghi.giaTri.fileDayDu, fileDayDu());
  EXPECT_EQ(ghi.giaTri.fileRutGon, fileRutGon());
  // A failed write leaves no temporary file behind.
  for (const auto& muc : fs::directory_iterator(fs::u8path(duLieu()))) {
    EXPECT_NE(muc.path().extension(), ".tmp") << muc.path();
  }
}

// A slow WireGuard command must never block a change of the record.
TEST_F(ApDung, ConfigurationLockIsFreeWhileACommandRuns) {
  cai(kWg);
  cai(kSc);
  kichBan(kSc, kScCo);
  choTruocKhiTraLoi(kWg);
  KetQua<std::string> kq;
  std::thread t([&] { kq = wg.apDung(); });

  auto het = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (cacLanGoi(kWg).empty() && std::chrono::steady_clock::now() < het) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A read of the registry does not wait for the tool.
  bool khoaDuoc = false;
  // Declared outside the block because a future from std::async waits in its destructor. Inside, a
  // blocked read would hold up the test before tiep could release the tool.
  std::future<void> doc;
  if (!cacLanGoi(kWg).empty()) {
    doc = std::async(std::launch::async, [this] { (void)so.banSao(); });
    khoaDuoc = doc.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  }
  // Must come before the join, since the thread is waiting for the tool's answer.
  tiep(kWg);
  t.join();
  EXPECT_TRUE(khoaDuoc);
  EXPECT_EQ(kq.giaTri, kDaDongBo);
}

TEST_F(ApDung, GoTunnelUninstallsByName) {
  cai(kWg);
  cai(kWireGuard);
  EXPECT_FALSE(wg.goTunnel());
  EXPECT_EQ(cacLanGoi(kWireGuard), std::vector<std::string>{"/uninstalltunnelservice\trededo"});

  kichBan(kWireGuard, "khong co tunnel\n", "", 2);
  // The bare status and output, with no prefix; apDung adds its own when an uninstall fails during
  // an address change.
  EXPECT_EQ(wg.goTunnel().text(), "exit status 2 - khong co tunnel\n");
}

// go-bo's removal: a tunnel that is not there is no failure, one left
// behind a failed removal is.
TEST_F(ApDung, GoBoFailsOnlyWhenTheTunnelStays) {
  const struct {
    const char* ten;
    bool coWireGuard;
    int maGo;
    bool scThay;
    std::string loi;
  } bang[] = {
      {"khong co WireGuard", false, 0, false, ""},
      {"go duoc", true, 0, true, ""},
      {"khong co tunnel", true, 1, false, ""},
      {"tunnel con", true, 1, true,
       "khong go duoc tunnel 'rededo': exit status 1 - Error: Access is denied.\n"},
  };
  for (const auto& ca : bang) {
    if (ca.coWireGuard) {
      cai(kWg);
    } else {
      go(kWg);
    }
    cai(kWireGuard);
    kichBan(kWireGuard, "", "Error: Access is denied.\n", ca.maGo);
    cai(kSc);
    kichBan(kSc, ca.scThay ? kScCo : "");
    quenLanGoi();
    EXPECT_EQ(wg.goTunnelNeuCo().text(), ca.loi) << ca.ten;
    EXPECT_EQ(cacLanGoi(kWireGuard).size(), ca.coWireGuard ? 1u : 0u) << ca.ten;
  }
}

TEST_F(ApDung, PeerStatusReadsStandardOutputOfTheDump) {
  cai(kWg);
  // A peer line on standard error must not be taken for one of the dump.
  kichBan(kWg,
          "PRIV=\tPUB=\t51820\toff\nPUB-A\t(none)\t198.51.100.7:5000\t10.0.0.2/32\t1700000000\t"
          "1024\t2048\t25\n",
          "LAC\t(none)\t(none)\t10.0.0.9/32\t1\t1\t1\toff\n");
  TrangThaiWG tt = wg.trangThaiWG();
  EXPECT_TRUE(tt.dangChay);
  // Checked before the lookups below, because operator[] would add a missing key and hide its
  // absence.
  ASSERT_EQ(tt.peers.size(), 1u);
  // Fields five to seven of a dump line are the last handshake, bytes received and bytes sent. The
  // first line describes the interface and is not a peer.
  EXPECT_EQ(tt.peers["PUB-A"].BatTay, 1700000000);
  EXPECT_EQ(tt.peers["PUB-A"].Nhan, 1024);
  EXPECT_EQ(tt.peers["PUB-A"].Gui, 2048);
  EXPECT_EQ(cacLanGoi(kWg), std::vector<std::string>{"show\trededo\tdump"});

  kichBan(kWg, "PRIV=\tPUB=\t51820\toff\n", "", 0);
  tt = wg.trangThaiWG();
  EXPECT_TRUE(tt.dangChay);
  EXPECT_TRUE(tt.peers.empty());

  // The output alone would parse as a running tunnel with one peer; the non-zero status must
  // override it.
  kichBan(kWg, "PRIV=\tPUB=\t51820\toff\nPUB-A\tx\tx\tx\t1\t2\t3\toff\n",
          "Unable to access interface\n", 1);
  tt = wg.trangThaiWG();
  EXPECT_FALSE(tt.dangChay);
  EXPECT_TRUE(tt.peers.empty());
}

// A hung dump must not hold the dashboard: at its limit the tool is ended
// and the tunnel reads as not running.
TEST_F(ApDung, HungPeerStatusIsEndedAtItsLimit) {
  cai(kWg);
  kichBan(kWg, "PRIV=\tPUB=\t51820\toff\nPUB-A\tx\tx\tx\t1\t2\t3\toff\n");
  choTruocKhiTraLoi(kWg);
  auto dau = std::chrono::steady_clock::now();
  // Long enough for a start under Wine; the stand-in itself waits 20 s.
  TrangThaiWG tt = wg.trangThaiWG(std::chrono::seconds(4));
  auto giay =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - dau);
  EXPECT_FALSE(tt.dangChay);
  EXPECT_TRUE(tt.peers.empty());
  EXPECT_LT(giay.count(), 15);
  // Shows that the tool did start; a failed start would also read as not running and pass the
  // checks above.
  ASSERT_EQ(cacLanGoi(kWg), std::vector<std::string>{"show\trededo\tdump"});

  // Ended, not left to answer later: a stand-in let go would clear the mark
  // of its running call on its way out.
  tiep(kWg);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(fs::exists(fs::u8path(gocDieuKhien(kWg) + ".dang")));
}

}  // namespace
