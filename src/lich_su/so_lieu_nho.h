// What the history keeps in memory for every dashboard load and the quota
// check: the last handshake per client and this month's traffic per client,
// so that neither costs a database read. Holding only the current month's
// totals (not a row per day) keeps it at one entry per client however long
// the month has run.
//
// Not synchronised: its owner holds one lock around every call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lich_su/lich_su.h"

namespace lich_su {

class SoLieuNho {
 public:
  using BangThay = std::map<std::string, int64_t>;
  using BangThang = std::map<std::string, LuuLuong>;

  // Replaces everything: the last handshakes, and the traffic per client of
  // the local month that starts at dauThang.
  void nap(BangThay thay, int64_t dauThang, BangThang thang);

  // After a committed sample: new last handshakes, the traffic the sample
  // added on a day of the month that starts at dauThang (a later month than
  // the one held starts it from zero; an earlier one is not held), and the
  // clients the history forgot.
  void capNhat(const BangThay& thayMoi, int64_t dauThang, const BangThang& tang,
               const std::vector<std::string>& boDi);

  // Traffic per client since tu when memory can tell: tu is the start of
  // the month held, or (laDauThang) the start of a later month, which has
  // none yet. nullopt: the database must be asked.
  std::optional<BangThang> tongTu(int64_t tu, bool laDauThang) const;
  // The same, shared, its entries without traffic included: a change later
  // copies it first. Null: the database must be asked.
  std::shared_ptr<const BangThang> thangChung(int64_t tu, bool laDauThang) const;

  // Copies everything it holds afresh, so that the copies lie side by side
  // (see KhoLichSu::ghiMauCua); figures handed out keep the old ones.
  void gon();

  // The last handshakes, shared: a change later copies them first.
  std::shared_ptr<const BangThay> thay() const { return thay_; }

  // The dashboard's figures for the month from tu, kept until the next
  // change; null when none is kept for tu.
  std::shared_ptr<const SoLieuBang> soLieuGiu(int64_t tu) const;
  void giuSoLieu(int64_t tu, std::shared_ptr<const SoLieuBang> sl);

 private:
  std::shared_ptr<BangThay> thay_ = std::make_shared<BangThay>();
  int64_t dauThang_ = 0;
  std::shared_ptr<BangThang> thang_ = std::make_shared<BangThang>();
  std::shared_ptr<const SoLieuBang> soLieu_;
  int64_t tuSoLieu_ = 0;
};

}  // namespace lich_su
