// Clients locked in the record whose apply has not yet succeeded: WireGuard
// still lets them in until an apply does. Thread-safe.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

class MayChoApDung {
 public:
  void them(const std::vector<std::string>& ids);
  // An apply succeeded: the tunnel holds the record as it is.
  void xoaHet();
  bool co(const std::string& id) const;
  bool trong() const;

 private:
  mutable std::mutex mu_;
  std::set<std::string> ids_;
};
