// The registry's owner: the configuration record, the lock that guards it,
// its file rededo.json and the save. main builds one and hands it on by
// reference; nothing else holds the record. Its files are reached through
// the system seam it is given, which the data room's operations on the
// registry use too (moiTruong()).
//
// Locking: one plain, non-re-entrant lock guards the record. A change holds it
// from before its first read until its save has returned; a read holds it
// while it copies. Nothing it runs under the lock calls back into the owner.
//
// A change is made on a copy of the record. Only once that copy is saved does
// it become the record, so a failed save leaves memory as the file: readers
// never see a change that is not on disk.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "data/cau_hinh.h"
#include "platform/loi.h"
#include "platform/moi_truong.h"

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

  // Loads rededo.json, or runs the first-run set-up when it does not exist. A
  // malformed file, or one holding a harmful value (see kiemTraCauHinh), gives
  // "doc cau hinh loi: ..." and leaves it alone. Called once, before other
  // tasks use the record.
  Loi napCauHinh();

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
  Loi thayDoi(const std::function<Loi(CauHinh&)>& sua);

  // Saves the record as it is (a change that edits nothing).
  Loi luuCauHinh() {
    return thayDoi([](CauHinh&) { return Loi(); });
  }

  // The record itself, for set-up while no other task uses the owner (a
  // test's fixture, a benchmark). Never used beside a running server.
  CauHinh& banGhiKhongKhoa() { return ch_; }

 private:
  // Writes ch whole through rededo.json.tmp and a rename. Caller holds mu_.
  Loi luuCauHinhKhongKhoa(const CauHinh& ch) const;

  platform::MoiTruong& mt_;
  mutable std::mutex mu_;
  CauHinh ch_;  // guarded by mu_
  const std::string thuMuc_;
  const std::string epFile_;
};
