/*
 * Keeps ids in one locked set, so readers see a batch whole or not at all.
 */
#include "wg/cho_ap_dung.h"

void MayChoApDung::them(const std::vector<std::string>& ids) {
  std::lock_guard<std::mutex> giu(mu_);
  ids_.insert(ids.begin(), ids.end());
}

void MayChoApDung::xoaHet() {
  std::lock_guard<std::mutex> giu(mu_);
  ids_.clear();
}

bool MayChoApDung::co(const std::string& id) const {
  std::lock_guard<std::mutex> giu(mu_);
  return ids_.count(id) > 0;
}

// True only of that moment: another thread may add ids once the lock is released.
bool MayChoApDung::trong() const {
  std::lock_guard<std::mutex> giu(mu_);
  return ids_.empty();
}
