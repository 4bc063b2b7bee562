// A dump's peer lines, kept in its text and found by key: first by reading
// the lines of the key's number alone, then, once lapChiMuc has run, through
// an index built in one pass. The status table (wg/bang_trang_thai.h) owns
// one per dump and holds its own lock around every call until the index is
// built; after that tim and theoThuTu may be called from several threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wg/bang_trang_thai.h"

class ChiMucDump {
 public:
  ChiMucDump() = default;
  // The peer lines of dump past its first line (the interface, with the
  // server's private key: never a peer, never kept). None for a dump too
  // large for the index's numbers.
  explicit ChiMucDump(std::string dump);

  bool rong() const { return dong_.empty(); }

  // khoa's peer read from its lines alone: of a repeated key the last line
  // that is a peer; false when none. Its endpoint is a view into the text,
  // valid until lapChiMuc.
  bool docMot(std::string_view khoa, TrangThaiPeer& ra) const;

  // Reads every line once into the index. The text then keeps only the
  // indexed lines' keys and endpoints.
  void lapChiMuc();
  // After lapChiMuc: khoa's peer, or null. It lives as long as this object.
  const TrangThaiPeer* tim(std::string_view khoa) const;
  // After lapChiMuc: every key with its peer, by the keys' numbers first,
  // then the keys.
  std::vector<std::pair<std::string_view, const TrangThaiPeer*>> theoThuTu() const;

 private:
  // A line of the kept text: where it starts and its length.
  struct Dong {
    uint32_t batDau;
    uint32_t dai;
  };
  std::string_view dong(uint32_t i) const;
  size_t oDau(std::string_view khoa) const;
  void thuGonVan(size_t can);

  std::string van_;
  std::vector<Dong> dong_;         // the peer lines, in the text's order
  std::vector<uint64_t> dauDong_;  // each line's key number (dauKhoa)
  // The index: a hash over the keys, each slot 0 or one more than the
  // index of the line holding its key's peer (the last line of the key that
  // is a peer), and beside each line its peer, read for the lines it holds.
  std::vector<uint32_t> bam_;
  int dichBam_ = 0;
  std::vector<TrangThaiPeer> peer_;
};
