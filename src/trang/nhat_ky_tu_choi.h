// How often refused logins reach the log: at most one line per address every
// kKhoangNs, telling how many refusals went unlogged since its last line. A
// flood of refused logins would otherwise fill the disk with the same line.
// The table holds at most a fixed number of addresses; the one logged least
// recently makes room for a new one. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/moi_truong.h"

namespace web {

class NhatKyTuChoi {
 public:
  static constexpr int64_t kKhoangNs = 10 * 1000000000LL;
  static constexpr size_t kSoDiaChiToiDa = 4096;

  // Instants on mt's monotonic clock; mt outlives the object.
  explicit NhatKyTuChoi(platform::MoiTruong& mt, size_t soDiaChiToiDa = kSoDiaChiToiDa);

  // A refusal for this address key. nullopt: leave it out of the log;
  // otherwise log it, with this many refusals left out since the last line.
  std::optional<uint64_t> ghiDuoc(const std::string& khoa);

 private:
  struct Muc {
    int64_t lanGhi = 0;
    uint64_t boQua = 0;
  };

  platform::MoiTruong& mt_;
  size_t toiDa_;
  std::mutex mu_;  // guards muc_
  std::map<std::string, Muc> muc_;
};

}  // namespace web
