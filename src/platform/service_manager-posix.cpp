// Stand-in for the Service Control Manager's client side, for development on
// Linux: service records are files in a folder (service_standin-posix.h), a
// start launches the command line's program detached, in service mode, and
// controls are signals (stop SIGTERM, interrogate SIGUSR1, shutdown SIGHUP).
// Recovery settings are stored but never acted on.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/he_thong_posix.h"
#include "platform/service_manager.h"
#include "platform/service_standin-posix.h"

namespace platform {
namespace {

using nlohmann::json;

// The one place where a failure becomes our error text.
Loi loiQuanLy(const std::string& viec, long ma, const std::string& moTa) {
  // The code goes into the text and into the Loi as well, so a caller can test the number without
  // reading the message.
  return Loi(viec + ": " + moTa + " (ma loi " + std::to_string(ma) + ")", ma);
}

// The keys must stay the same as in tuJson, which falls back to a default for a name it does not
// find. datMoTa writes "mo_ta" on its own, so that key lives in three places.
json sangJson(const CauHinhDichVu& c) {
  return {{"loai", c.loai},
          {"kieu_khoi_dong", c.kieuKhoiDong},
          {"kiem_soat_loi", c.kiemSoatLoi},
          {"dong_lenh", c.dongLenh},
          {"nhom_thu_tu", c.nhomThuTu},
          {"phu_thuoc", c.phuThuoc},
          {"tai_khoan", c.taiKhoan},
          {"ten_hien_thi", c.tenHienThi},
          {"mo_ta", c.moTa}};
}

// A missing key keeps the default, so a record with fewer keys still loads. A key that is present
// with the wrong JSON type makes value() throw.
CauHinhDichVu tuJson(const json& j) {
  CauHinhDichVu c;
  c.loai = j.value("loai", c.loai);
  c.kieuKhoiDong = j.value("kieu_khoi_dong", c.kieuKhoiDong);
  c.kiemSoatLoi = j.value("kiem_soat_loi", c.kiemSoatLoi);
  c.dongLenh = j.value("dong_lenh", "");
  c.nhomThuTu = j.value("nhom_thu_tu", "");
  c.phuThuoc = j.value("phu_thuoc", std::vector<std::string>());
  c.taiKhoan = j.value("tai_khoan", "");
  c.tenHienThi = j.value("ten_hien_thi", "");
  c.moTa = j.value("mo_ta", "");
  return c;
}

// The ".dich-vu" file is what makes a service exist: without it the other calls get
// kLoiKhongTonTai from here.
KetQua<json> docBanGhi(const std::string& ten) {
  std::ifstream f(standin::file(ten, ".dich-vu"));
  if (!f) return {{}, loiQuanLy("mo dich vu " + ten, dv::kLoiKhongTonTai, "dich vu khong ton tai")};
  json j = json::parse(f, nullptr, false);
  // Text that does not parse, or parses to something other than an object, counts as an empty
  // record. value() and the setters' j[key] need an object and would throw on an array or a
  // number.
  if (j.is_discarded() || !j.is_object()) j = json::object();
  return {j, Loi()};
}

// Writes a neighbouring ".tam" file and renames it over the record, so a reader finds either the
// old record or the new one, not half of one.
Loi ghiBanGhi(const std::string& ten, const json& j) {
  std::string dich = standin::file(ten, ".dich-vu");
  std::string tam = dich + ".tam";
  {
    // The stream lives in its own block so that it is closed, and its buffer written out, before
    // the rename.
    std::ofstream f(tam, std::ios::trunc);
    f << j.dump(2) << "\n";
    if (!f) return loiQuanLy("ghi " + tam, errno, posix::moTaLoi(errno));
  }
  if (std::rename(tam.c_str(), dich.c_str()) != 0) {
    return loiQuanLy("doi ten " + tam, errno, posix::moTaLoi(errno));
  }
  return Loi();
}

// The program of a command line: quoted up to the closing quote, otherwise up
// to the first blank.
std::string chuongTrinhCua(const std::string& dongLenh) {
  // For "/a b/x" in quotes followed by -k, the closing quote is at index 7, so 6 characters from
  // index 1 give /a b/x. Without a closing quote the rest of the line is taken. Arguments after
  // the program are dropped.
  if (!dongLenh.empty() && dongLenh[0] == '"') {
    size_t het = dongLenh.find('"', 1);
    return dongLenh.substr(1, het == std::string::npos ? std::string::npos : het - 1);
  }
  return dongLenh.substr(0, dongLenh.find_first_of(" \t"));
}

// Runs the program detached (own session, no terminal, no inherited
// descriptors), in service mode. Gives its process id.
KetQua<long> khoiChay(const std::string& ten, const std::string& chuongTrinh) {
  // The pipe tells the parent how exec went. Its write end closes by itself on a successful exec,
  // so the parent reads end of file; after a failed exec it carries the errno.
  int ong[2];
  if (pipe2(ong, O_CLOEXEC) != 0)
    return {0, loiQuanLy("bat dich vu " + ten, errno, posix::moTaLoi(errno))};
  // The child leaves through exec or _exit, never through these owners.
  posix::Fd doc(ong[0]), ghi(ong[1]);
  pid_t con = fork();
  if (con < 0) return {0, loiQuanLy("bat dich vu " + ten, errno, posix::moTaLoi(errno))};
  if (con == 0) {
    // The new session has no controlling terminal. The second fork leaves the service a process
    // that does not lead the session, so it cannot gain one later, and the middle process ends at
    // once, so the parent has no long-lived child to wait for.
    setsid();
    pid_t chau = fork();
    if (chau != 0) _exit(chau < 0 ? 1 : 0);
    long pid = getpid();
    // Written before exec, which keeps the process id, so the id is on file by the time the parent
    // reads it back at the end.
    TrangThaiDichVu t;
    t.trangThai = dv::kDangBatDau;
    standin::ghiTrangThai(ten, t, pid);
    int vao = open("/dev/null", O_RDONLY);
    int ra = open(standin::file(ten, ".console").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(vao, 0);
    dup2(ra, 1);
    dup2(ra, 2);
    // The pipe's write end must survive this loop, or a failed exec could not be reported.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != ong[1]) close(fd);
    }
    if (chdir("/") != 0) _exit(127);
    // The program's own side looks for this variable: laTienTrinhDichVu only needs it to be set,
    // while chayBoDieuPhoi refuses with 1063 unless it equals the service's name.
    setenv(standin::kBienDichVu, ten.c_str(), 1);
    char* argv[] = {const_cast<char*>(chuongTrinh.c_str()), nullptr};
    // No search on PATH, and a relative path would start from "/" after the chdir above. Returns
    // only on failure.
    execv(chuongTrinh.c_str(), argv);
    // Saved at once, since the calls below may change errno.
    int so = errno;
    ssize_t n = write(ong[1], &so, sizeof so);
    (void)n;
    // Takes back the start-pending report made before exec.
    t.trangThai = dv::kDaDung;
    standin::ghiTrangThai(ten, t, pid);
    _exit(127);
  }
  (void)ghi.dong();
  waitpid(con, nullptr, 0);
  int so = 0;
  // Blocks until exec has succeeded or failed. Our own write end has to be closed by now, or end
  // of file would never come. With a missing program the child sends ENOENT, n equals sizeof so
  // and the error carries that code; after a good start n is 0.
  ssize_t n = read(doc.get(), &so, sizeof so);
  if (n == sizeof so)
    return {0, loiQuanLy("bat dich vu " + ten, so, chuongTrinh + ": " + posix::moTaLoi(so))};
  return {standin::docTrangThai(ten).pid, Loi()};
}

// Holds only the name and reads the files afresh on each call, so it sees changes made through
// other objects, and its setters fail once the record is gone.
class DichVuGia : public DichVuMo {
 public:
  explicit DichVuGia(std::string ten) : ten_(std::move(ten)) {}

  KetQua<CauHinhDichVu> docCauHinh() override {
    KetQua<json> b = docBanGhi(ten_);
    if (b.loi) return {{}, b.loi};
    return {tuJson(b.giaTri), Loi()};
  }

  Loi doiCauHinh(const CauHinhDichVu& c) override {
    return sua([&](json& j) {
      json moi = sangJson(c);
      // Merged key by key rather than replaced, so the recovery settings, which CauHinhDichVu does
      // not carry, stay in the record.
      for (auto& [k, v] : moi.items()) j[k] = v;
    });
  }

  Loi datMoTa(const std::string& moTa) override {
    return sua([&](json& j) { j["mo_ta"] = moTa; });
  }

  Loi datKhoiPhuc(const KhoiPhuc& k) override {
    json ds = json::array();
    for (const HanhDongKhiLoi& h : k.hanhDong)
      ds.push_back({{"loai", h.loai}, {"cho_ms", h.choMs}});
    return sua([&](json& j) {
      j["khoi_phuc"] = {{"dat_lai_sau_giay", k.datLaiSauGiay}, {"hanh_dong", ds}};
    });
  }

  Loi datKhoiPhucKhiLoiThuong(bool bat) override {
    return sua([&](json& j) { j["khoi_phuc_khi_loi_thuong"] = bat; });
  }

  Loi batDau() override {
    KetQua<json> b = docBanGhi(ten_);
    if (b.loi) return b.loi;
    if (standin::docTrangThai(ten_).t.trangThai != dv::kDaDung) {
      return loiQuanLy("bat dich vu " + ten_, dv::kLoiDangChay, "dich vu dang chay");
    }
    // Success means that the program was launched, not that it reported running; a caller has to
    // follow trangThai for that.
    return khoiChay(ten_, chuongTrinhCua(tuJson(b.giaTri).dongLenh)).loi;
  }

  // Tests run from the request to the service: an unknown command fails before any status is read,
  // then a stopped service, then a control that its last report does not accept. Interrogate needs
  // no accept flag.
  KetQua<TrangThaiDichVu> dieuKhien(uint32_t lenh) override {
    std::string viec = "gui lenh " + std::to_string(lenh) + " den dich vu " + ten_;
    int tinHieu = lenh == dv::kLenhDung      ? SIGTERM
                  : lenh == dv::kLenhHoiTinh ? SIGUSR1
                  : lenh == dv::kLenhTatMay  ? SIGHUP
                                             : 0;
    if (tinHieu == 0) return {{}, loiQuanLy(viec, dv::kLoiLenhKhongHopLe, "lenh khong hop le")};
    standin::TrangThaiFile s = standin::docTrangThai(ten_);
    if (s.t.trangThai == dv::kDaDung)
      return {s.t, loiQuanLy(viec, dv::kLoiChuaChay, "dich vu khong chay")};
    bool nhan = lenh == dv::kLenhHoiTinh ||
                (lenh == dv::kLenhDung && (s.t.dieuKhienNhan & dv::kNhanDung)) ||
                (lenh == dv::kLenhTatMay && (s.t.dieuKhienNhan & dv::kNhanTatMay));
    if (!nhan) return {s.t, loiQuanLy(viec, 1061, "dich vu chua nhan lenh nay")};
    if (kill(static_cast<pid_t>(s.pid), tinHieu) != 0) {
      return {s.t, loiQuanLy(viec, errno, posix::moTaLoi(errno))};
    }
    // This is the status read before the signal. After a stop it may still say running, so poll
    // trangThai for the outcome.
    return {s.t, Loi()};
  }

  KetQua<TrangThaiDichVu> trangThai() override {
    // Fails only when both record and status file are missing: a service deleted while it runs can
    // still be asked for its state.
    if (Loi loi = docBanGhi(ten_).loi; loi && !std::ifstream(standin::file(ten_, ".trang-thai"))) {
      return {{}, loi};
    }
    return {standin::docTrangThai(ten_).t, Loi()};
  }

  Loi xoa() override {
    // Removes the record alone. The process gets no signal and the status file stays.
    if (std::remove(standin::file(ten_, ".dich-vu").c_str()) != 0) {
      return loiQuanLy("xoa dich vu " + ten_, dv::kLoiKhongTonTai, "dich vu khong ton tai");
    }
    return Loi();
  }

 private:
  // The common path of all setters: read the record, let f change it in place, write it back
  // whole. Keys that f does not touch are kept.
  template <typename F>
  Loi sua(F f) {
    KetQua<json> b = docBanGhi(ten_);
    if (b.loi) return b.loi;
    f(b.giaTri);
    return ghiBanGhi(ten_, b.giaTri);
  }

  std::string ten_;
};

class QuanLyGia : public QuanLyDichVu {
 public:
  KetQua<std::unique_ptr<DichVuMo>> mo(const std::string& ten) override {
    if (Loi loi = docBanGhi(ten).loi) return {nullptr, loi};
    return {std::make_unique<DichVuGia>(ten), Loi()};
  }

  KetQua<std::unique_ptr<DichVuMo>> tao(const ThongSoTao& t) override {
    // Tested first because the rename in ghiBanGhi would silently replace an existing record.
    if (std::ifstream(standin::file(t.ten, ".dich-vu"))) {
      return {nullptr, loiQuanLy("tao dich vu " + t.ten, dv::kLoiDaTonTai, "dich vu da ton tai")};
    }
    if (Loi loi = ghiBanGhi(t.ten, sangJson(t.cauHinh)))
      return {nullptr, loi.boc("tao dich vu " + t.ten)};
    return {std::make_unique<DichVuGia>(t.ten), Loi()};
  }
};

}  // namespace

KetQua<std::unique_ptr<QuanLyDichVu>> ketNoiQuanLyDichVu() {
  std::string thuMuc = standin::thuMuc();
  // The folder is made on the first connection; on later ones EEXIST is the normal case.
  if (mkdir(thuMuc.c_str(), 0700) != 0 && errno != EEXIST) {
    return {nullptr,
            loiQuanLy("ket noi trinh quan ly dich vu " + thuMuc, errno, posix::moTaLoi(errno))};
  }
  if (access(thuMuc.c_str(), W_OK) != 0) {
    return {nullptr, loiQuanLy("ket noi trinh quan ly dich vu " + thuMuc, 5, "khong co quyen")};
  }
  return {std::make_unique<QuanLyGia>(), Loi()};
}

}  // namespace platform
