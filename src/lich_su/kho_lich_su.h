// The history kept in SQLite: the file lich_su.db in the data folder, one
// writer connection and one reader connection, and in memory what the
// dashboard asks on every load (this month's totals, the last handshakes).
//
// Locks, always taken in this order: muGhi_ (the writer connection and the
// writer's view of the clients), muDoc_ (the reader connection), muNho_ (the
// dashboard's figures and the notice). A sample's transaction holds muGhi_
// only, so page reads and dashboard loads never wait for it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/cau_hinh.h"
#include "data/danh_sach_chung.h"
#include "lich_su/lich_su.h"
#include "lich_su/so_lieu_nho.h"
#include "lich_su/sqlite.h"
#include "platform/loi.h"
#include "platform/moi_truong.h"
#include "wg/trang_thai.h"

namespace lich_su {

constexpr const char* kFileLichSu = "lich_su.db";

// A session ends this long after its last handshake; a handshake later than
// that starts a new one.
constexpr int64_t kGiayHetPhien = 180;
// How long rows are kept: hours 90 days; days, sessions and events 2 years.
constexpr int64_t kGiuTheoGio = 90 * 86400;
constexpr int64_t kGiuTheoNgay = 730 * 86400;
// Old rows are dropped by the sample that comes this long after the last drop.
constexpr int64_t kChuKyLaoHoa = 3600;
// Endpoints kept per session; later new ones are not added.
constexpr size_t kDiemCuoiToiDa = 16;
// A sample that changes this many clients lays the memory's views of the
// clients out afresh after it.
constexpr size_t kDoiDeGon = 1000;

// A session's endpoints as stored: one per line.
std::string noiDiemCuoi(const std::vector<std::string>& ds);
std::vector<std::string> tachDiemCuoi(const std::string& s);

class KhoLichSu : public LichSu {
 public:
  // Opens thuMuc/lich_su.db, creating or upgrading it. Never fails: a damaged
  // or unreadable file is logged and moved aside as lich_su.db.hong-<time>
  // (its -wal and -shm with it) and a new one started; when even that cannot
  // be opened the history is off. canhBao says which. mt outlives the object.
  KhoLichSu(platform::MoiTruong& mt, const std::string& thuMuc);
  ~KhoLichSu() override;
  KhoLichSu(const KhoLichSu&) = delete;
  KhoLichSu& operator=(const KhoLichSu&) = delete;

  std::map<std::string, LuuLuong> tongTuDauThang(int64_t tu) override;
  std::map<std::string, int64_t> lanCuoiThay() override;
  // From memory for the current month, kept until a sample changes them.
  std::shared_ptr<const SoLieuBang> soLieuBang(int64_t tu) override;
  std::string canhBao() override;

  KetQua<std::vector<CotLuuLuong>> theoGio(const std::string& id, int64_t tu, int64_t den) override;
  KetQua<std::vector<CotLuuLuong>> theoNgay(const std::string& id, int64_t tu,
                                            int64_t den) override;
  KetQua<LuuLuong> tongKhoang(const std::string& id, int64_t tu, int64_t den) override;
  KetQua<std::vector<PhienKetNoi>> phienGanNhat(const std::string& id, size_t soToiDa) override;
  KetQua<std::optional<MayTrongLichSu>> may(const std::string& id) override;
  KetQua<TrangSuKien> suKien(const std::string& loc, size_t boQua, size_t soToiDa) override;

  void ghiSuKien(const SuKien& sk) override;

  // Records one status taken at bayGio (Unix seconds) for the registry's
  // clients dsMay, in one transaction: per client the bytes since the last
  // sample (a counter lower than the last means the tunnel restarted and
  // counts from zero), its sessions, name and last handshake; clients of the
  // history absent from dsMay are marked deleted. A status that was not read
  // (dangChay false) records nothing. Drops rows past their keeping time at
  // most once per kChuKyLaoHoa. A failure is logged and returned; a damaged
  // file is moved aside and a new one started.
  Loi ghiMau(int64_t bayGio, const std::vector<MayKhach>& dsMay, const TrangThaiWG& tt);
  // The same over the registry's shared list, without copying its clients.
  Loi ghiMau(int64_t bayGio, const DanhSachChung& dsMay, const TrangThaiWG& tt);

  // False when the history is off (canhBao says why).
  bool dangGhi();
  const std::string& duongDan() const { return duongDan_; }

 private:
  struct PhienMo {
    int64_t so = 0;  // its row
    int64_t batDau = 0;
    int64_t batTayCuoi = 0;
    std::vector<std::string> diemCuoi;
    LuuLuong luuLuong;
  };
  // The writer's view of one client, as its row says.
  struct MayGhi {
    int64_t so = 0;  // its row
    std::string ten;
    bool daXoa = false;
    bool coBoDem = false;  // nhanCuoi and guiCuoi are known
    int64_t nhanCuoi = 0, guiCuoi = 0;
    int64_t thayCuoi = 0;  // the last handshake seen; 0: never
    std::optional<PhienMo> phien;
  };

  // Opens both connections, readies the tables and loads the memory. The
  // caller holds muGhi_ and muDoc_.
  Loi moKhongKhoa();
  // Closes both connections (caller holds muGhi_ and muDoc_).
  void dongKhongKhoa();
  // After loi: moves a damaged file aside and starts anew, or turns the
  // history off. The caller holds muGhi_ and muDoc_.
  void xuLyLoiMoKhongKhoa(const Loi& loi);
  // Moves the file and its -wal and -shm aside; the new name of the file.
  KetQua<std::string> chuyenSangBenKhongKhoa();
  void datCanhBao(const std::string& s);

  // True when a sample that sees p (null: the dump does not list the
  // client) at bayGio changes nothing of m, the writer's view of the
  // registry's client mk.
  static bool khongDoi(const MayGhi& m, const MayKhach& mk, const TrangThaiPeer* p, int64_t bayGio);
  Loi ghiMauCua(int64_t bayGio, const std::vector<const MayKhach*>& dsMay, const TrangThaiWG& tt);
  // The sample's transaction, then the memory after it: soDoi, the clients
  // it changed. The caller holds muGhi_.
  Loi ghiVaNhoKhongKhoa(int64_t bayGio, const std::vector<const MayKhach*>& dsMay,
                        const TrangThaiWG& tt, size_t& soDoi);
  Loi ghiMauKhongKhoa(int64_t bayGio, const std::vector<const MayKhach*>& dsMay,
                      const TrangThaiWG& tt, std::map<std::string, MayGhi>& moi,
                      SoLieuNho::BangThang& tangTheoMay, std::vector<std::string>& boDi);
  Loi laoHoaKhongKhoa(int64_t bayGio, std::vector<std::string>& boDi);
  // Traffic per client id since tu, summed from the daily rows (when memory
  // holds another month).
  std::map<std::string, LuuLuong> tongTuCoSoDuLieu(int64_t tu);
  // The local midnight that starts the month holding t.
  int64_t dauThangCua(int64_t t);
  // The row of a client id for a read (caller holds muDoc_); nullopt: none.
  KetQua<std::optional<int64_t>> soCuaKhongKhoa(const std::string& id);
  KetQua<std::vector<CotLuuLuong>> cotKhongKhoa(const char* sql, const std::string& id,
                                                const std::vector<int64_t>& moc, int64_t chia);

  platform::MoiTruong& mt_;
  const std::string duongDan_;

  std::mutex muGhi_;
  std::unique_ptr<KetNoi> ghi_;           // null: the history is off
  std::map<std::string, MayGhi> cacMay_;  // by client id
  int64_t laoHoaCuoi_ = 0;

  std::mutex muDoc_;
  std::unique_ptr<KetNoi> doc_;

  std::mutex muNho_;
  SoLieuNho nho_;
  std::string canhBao_;
};

}  // namespace lich_su
