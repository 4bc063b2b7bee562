// The registry's owner: the configuration record, the lock that guards it,
// its file rededo.json and the save. main builds one and hands it on by
// reference; nothing else holds the record. Its files are reached through
// the system seam it is given, which the data room's operations on the
// registry use too (moiTruong()).
//
// Locking: one plain, non-re-entrant lock guards the record. A change holds it
// from before its first read until its save has returned; a read holds it
// while it copies. Nothing it runs under the lock calls back into the owner.
// A change also holds the data folder's save lock (kFileChotLuu), which
// other processes see, from its read of the file until its save has
// returned; it waits for that one first, so that readers never wait while
// another process saves.
//
// A change is made on a copy of the record. Only once that copy is saved does
// it become the record, so a failed save leaves memory as the file: readers
// never see a change that is not on disk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/cau_hinh.h"
#include "data/danh_sach_chung.h"
#include "platform/chot_file.h"
#include "platform/loi.h"
#include "platform/moi_truong.h"

// The lock every save holds, with the read of the file before it (see
// SoDangKy::thayDoi): the service and a console command never save over
// each other's change. Its own file, not the apply's, since an apply may
// wait on its tools for a minute.
inline constexpr const char* kFileChotLuu = "rededo.chot";

class SoDangKy {
 public:
  // thuMuc: the data folder; the file is thuMuc/rededo.json. Nothing is read
  // until napCauHinh. mt outlives the owner.
  SoDangKy(platform::MoiTruong& mt, std::string thuMuc);
  SoDangKy(const SoDangKy&) = delete;
  SoDangKy& operator=(const SoDangKy&) = delete;

  const std::string& thuMuc() const { return thuMuc_; }
  platform::MoiTruong& moiTruong() const { return mt_; }
  const std::string& duongDanFile() const { return epFile_; }

  // Loads rededo.json, or runs the first-run set-up when it does not exist,
  // and deletes the temporary files that saves ended mid-write left. A
  // malformed file, or one holding a harmful value (see kiemTraCauHinh), gives
  // "doc cau hinh loi: ..." and leaves it alone. Called once, before other
  // tasks use the record.
  Loi napCauHinh();
  // napCauHinh for removal, which must leave no new server behind: a missing
  // file is an error (the system's text for it), and nothing is written.
  Loi napCauHinhCoSan();

  // A copy of the whole record.
  CauHinh banSao() const;

  // Runs doc on the record under the lock and returns its result: a read of a
  // few fields without copying the whole list. doc must not call the owner.
  template <class F>
  auto doc(F&& doc) const {
    std::lock_guard<std::mutex> giu(mu_);
    return doc(static_cast<const CauHinh&>(ch_));
  }

  // One change: sua edits a copy of the record. When sua returns no error the
  // copy is saved, and once the save has succeeded it becomes the record.
  // Returns sua's error or the save's; either way the record and the file stay
  // as they were. Holds the lock throughout; sua must not call the owner.
  // The copy first takes the administrator's credentials from the file (see
  // dongBoTaiKhoan), so a change never writes back a password that was reset
  // from the console meanwhile.
  Loi thayDoi(const std::function<Loi(CauHinh&)>& sua);

  // A change to one client: sua reads the record and gives the client as it
  // should be (moi) and its place (viTri), or the list's size to add it
  // after the last. Saved as thayDoi saves, with the same guarantees; the
  // record is then changed in place, without a copy of its ten thousand
  // clients, unless a list handed out (danhSachChung) still points into its
  // array. The credentials are taken from the file first, as thayDoi does.
  // Holds the lock throughout; sua must not call the owner.
  Loi thayDoiMot(const std::function<Loi(const CauHinh&, size_t& viTri, MayKhach& moi)>& sua);

  // A change made on the file as it is now, not on the record this owner
  // holds: for a console command beside the running service (the password
  // reset), whose record may be older than the service's last save. Under
  // the save lock the file is read, sua edits it and the result is saved
  // and becomes the record, so a save of the service's is never written
  // over. A file that cannot be read or decoded is "doc cau hinh loi: ...".
  // Holds the lock throughout; sua must not call the owner.
  Loi thayDoiTheoFile(const std::function<Loi(CauHinh&)>& sua);

  // The first start's record: under the save lock, while rededo.json still
  // does not exist, tao makes it from an empty record (and may write files
  // of its own first) and it is saved, daTao then true; when another process
  // made the file meanwhile it is loaded instead (napCauHinh), so two first
  // starts at once keep one record, with one password and one key pair.
  Loi taoLanDau(const std::function<Loi(CauHinh&)>& tao, bool& daTao);

  // Takes the primary administrator's credentials (AdminUser, AdminSalt,
  // AdminHash and the second factor's fields) over from rededo.json when another
  // process (dat-lai-mat-khau) has changed them there: the running program
  // then checks logins against the new password. True when they changed. A
  // file that cannot be read or decoded changes nothing.
  bool dongBoTaiKhoan();
  // The clients sorted by name (data/may_khach.h, danhSachSapXep's order)
  // with their search texts (data/danh_sach_chung.h), shared and never
  // changed: built on the first read after a change, so that the dashboard's
  // loads neither copy, sort nor fold the list. It points into the record's
  // own client array, which a change hands over to the lists still holding
  // it instead of freeing it. Holds the lock only to take the list or the
  // array.
  std::shared_ptr<const DanhSachChung> danhSachChung() const;

  // Saves the record as it is (a change that edits nothing).
  Loi luuCauHinh() {
    return thayDoi([](CauHinh&) { return Loi(); });
  }

  // The record itself, for set-up while no other task uses the owner (a
  // test's fixture, a benchmark). Never used beside a running server. A
  // change made through it reaches danhSachChung once the owner saves, or
  // at once when it is taken again.
  CauHinh& banGhiKhongKhoa() {
    daDoi();
    tachMangKhongKhoa();
    return ch_;
  }

 private:
  // Both loads; lanDau: a missing file gets the first-run set-up.
  Loi nap(bool lanDau);
  // The save lock of the data folder (kFileChotLuu), waited for. Taken
  // before mu_, never while holding it: readers of the record do not wait
  // while another process saves.
  KetQua<platform::ChotFile> chotLuu() const;
  // sua on ban, then ban saved and made the record; on an error of either,
  // the record stays as it was. Caller holds the save lock and mu_.
  Loi suaVaLuuKhongKhoa(CauHinh& ban, const std::function<Loi(CauHinh&)>& sua);
  // Deletes the temporary files of saves that never reached their rename
  // (rededo.json.<process id>.<n>.tmp). Takes the save lock.
  void xoaTamBoLai();
  // Writes ch whole (with mot's client put in) through rededo.json.tmp and a
  // rename. Caller holds the save lock and mu_.
  Loi luuCauHinhKhongKhoa(const CauHinh& ch, const MotMayKhach* mot = nullptr);
  // The credentials of the file into ch, when the file is no longer the
  // version this owner last read or wrote; true when they differ. Caller
  // holds mu_.
  bool nhanTaiKhoanKhongKhoa(CauHinh& ch);

  platform::MoiTruong& mt_;
  mutable std::mutex mu_;
  CauHinh ch_;  // guarded by mu_
  // Records the version of the file this owner has just read or written:
  // its identity when that can be trusted to change with every other save
  // (see laDanhTinhChac), else the SHA-256 of its bytes, which layBytes
  // gives only then. Caller holds mu_.
  void ghiNhanBanMinhKhongKhoa(const KetQua<platform::DanhTinhFile>& dt,
                               const std::function<std::string()>& layBytes);
  // The file's version as this owner last read or wrote it, to tell another
  // process's save from its own: the identity (no read needed) or, when the
  // identity is in doubt, the SHA-256 of its bytes. One of them is set.
  // Guarded by mu_.
  std::optional<platform::DanhTinhFile> danhTinh_;
  std::string dauVet_;
  // danhSachChung's list; none until a read builds it. Guarded by mu_, as
  // is the count of changes that tells a list built meanwhile is stale.
  mutable std::shared_ptr<const DanhSachChung> dsChung_;
  uint64_t theHe_ = 0;
  // Held by every list built on ch_.Peers' present array: it receives that
  // array when ch_.Peers is replaced while a list still points into it.
  // Guarded by mu_.
  mutable std::shared_ptr<std::vector<MayKhach>> oGiu_;
  // Moves ch_.Peers' array into oGiu_ when a list holds it (ch_.Peers is
  // then empty), and starts a new slot for the next list. Caller holds mu_
  // and replaces ch_.Peers next.
  void giaoMangCuKhongKhoa() {
    if (oGiu_ && oGiu_.use_count() > 1) oGiu_->swap(ch_.Peers);
    oGiu_.reset();
  }
  // Before ch_.Peers is edited where it lies: a list handed out keeps the
  // array it points into, and the record goes on with a copy (with room for
  // one more client). Caller holds mu_.
  void tachMangKhongKhoa() {
    if (!oGiu_ || oGiu_.use_count() <= 1) return;
    std::vector<MayKhach> ban;
    ban.reserve(ch_.Peers.size() + 1);
    ban = ch_.Peers;
    giaoMangCuKhongKhoa();
    ch_.Peers = std::move(ban);
  }
  void daDoi() {
    dsChung_.reset();
    ++theHe_;
  }
  const std::string thuMuc_;
  const std::string epFile_;
};
