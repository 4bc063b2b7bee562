// The peers' live state by public key, as "wg.exe show <tunnel> dump" prints
// it: a table read from the dump's text as far as it is asked.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TrangThaiPeer {
  int64_t BatTay = 0;  // last handshake, Unix seconds; 0: never
  int64_t Nhan = 0;    // bytes received from the peer
  int64_t Gui = 0;     // bytes sent to the peer
  // The address it last connected from; "" when none. A view into the table
  // that holds the peer, valid as long as any copy of it: a table built by
  // hand copies the texts it is given (constructors, dat).
  std::string_view DiemCuoi;
};

// Peers by public key, exactly as WireGuard prints it: a map's reading
// interface. Copies share the table, so the page loads that share one dump
// share one table; a change through operator[] copies it first when it is
// shared. Reading one table from several threads is safe; changing it is not.
//
// A table made from a dump's text keeps the text. It reads only the lines
// that tim() asks for, until kTimTungDong lookups have been made: a page that
// shows a few clients out of thousands never reads the others. The lookup
// after those reads every line once into an index over the text, for all the
// copies. The first call that needs the peers in key order (begin, end,
// size, find, at, count, operator[]) also builds sorted entries from it.
class BangTrangThai {
 public:
  using value_type = std::pair<std::string, TrangThaiPeer>;
  using const_iterator = std::vector<value_type>::const_iterator;
  using iterator = const_iterator;

  // Lookups answered from the text, line by line, before the index is built.
  static constexpr int kTimTungDong = 32;
  // What copies share (defined where the table is built).
  struct DuLieu;

  BangTrangThai() = default;
  BangTrangThai(std::initializer_list<value_type> muc);
  // Entries in any order; of a repeated key the last one stays.
  explicit BangTrangThai(std::vector<value_type> muc);
  // The peers of a dump text (see docDump in wg/trang_thai.h), kept and
  // read as they are asked for.
  static BangTrangThai tuDump(std::string dump);

  // The peer of khoa, or null when the dump does not list it. The peer
  // lives as long as any copy of the table.
  const TrangThaiPeer* tim(std::string_view khoa) const;
  // A caller about to look up soKhoa keys: past kTimTungDong the index is
  // built now, rather than after that many lines read one by one, each a
  // pass over the keys' numbers.
  void seTim(size_t soKhoa) const;

  const_iterator begin() const;
  const_iterator end() const;
  size_t size() const;
  bool empty() const { return size() == 0; }
  const_iterator find(std::string_view khoa) const;
  size_t count(std::string_view khoa) const { return find(khoa) == end() ? 0 : 1; }
  // The peer of khoa; std::out_of_range when there is none, as std::map.
  const TrangThaiPeer& at(std::string_view khoa) const;
  // The peer of khoa, added when missing (for building a table by hand).
  // Its counters may be changed through it; its endpoint through dat alone.
  TrangThaiPeer& operator[](const std::string& khoa);
  // khoa's peer becomes p, its endpoint copied into the table.
  void dat(const std::string& khoa, const TrangThaiPeer& p);

 private:
  // The table with its sorted entries built; null for a table that never had entries.
  const DuLieu* dayDu() const;
  std::shared_ptr<DuLieu> dl_;
};

// The first eight bytes of khoa (zeros past its end), big-endian: a < b
// whenever dauKhoa(a) < dauKhoa(b).
uint64_t dauKhoa(std::string_view khoa);
