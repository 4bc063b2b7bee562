// A thin owner of SQLite's connection and statements. SQLite's result codes
// become our Loi texts here and nowhere else; the code is kept as the Loi's
// code so that callers can tell a damaged file (laFileHong). Values reach SQL
// only as bound parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/loi.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lich_su {

// A prepared statement, owned; moved, never copied. Used by one task at a
// time (the caller holds its connection's lock).
class CauLenh {
 public:
  CauLenh() = default;
  CauLenh(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
  ~CauLenh();
  CauLenh(CauLenh&& o) noexcept;
  CauLenh& operator=(CauLenh&& o) noexcept;
  CauLenh(const CauLenh&) = delete;
  CauLenh& operator=(const CauLenh&) = delete;

  // Parameters count from 1.
  CauLenh& gan(int i, int64_t v);
  CauLenh& gan(int i, const std::string& v);
  CauLenh& ganRong(int i);

  // One step: true when a row is there to read, false when done.
  KetQua<bool> buoc();
  // Steps to the end, then resets the statement (bindings kept).
  Loi chay();
  // Ready for another run with new bindings.
  void datLai();

  int64_t soNguyen(int cot) const;  // columns count from 0
  std::string chu(int cot) const;
  bool laRong(int cot) const;

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* st_ = nullptr;
};

// One open database file, owned; closed by the destructor. Not shared
// between tasks without a lock of the caller's.
class KetNoi {
 public:
  // Opens the file at duongDan (a UTF-8 path), created when missing, with
  // the busy timeout set.
  static KetQua<std::unique_ptr<KetNoi>> mo(const std::string& duongDan);
  ~KetNoi();
  KetNoi(const KetNoi&) = delete;
  KetNoi& operator=(const KetNoi&) = delete;

  // Runs SQL text fixed in our code (no values from outside), every
  // statement in it.
  Loi thucThi(const char* sql);
  KetQua<CauLenh> chuanBi(const char* sql);
  // The single integer of a query such as "PRAGMA user_version".
  KetQua<int64_t> soDon(const char* sql);
  // The single text of a query such as "PRAGMA quick_check".
  KetQua<std::string> chuDon(const char* sql);

 private:
  explicit KetNoi(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// The Loi of SQLite's result code ma on db (db may be null).
Loi loiSqlite(sqlite3* db, int ma, const std::string& viec);

// An error that marks the file as damaged (laFileHong), for damage found by
// our own checks.
Loi loiHong(const std::string& thongDiep);

// True when the error says the file is not a database or is damaged.
bool laFileHong(const Loi& loi);
// True when the file could not be opened at all (unreadable, not a file).
bool laKhongMoDuoc(const Loi& loi);

// Writes inside one transaction: BEGIN IMMEDIATE now, ROLLBACK on
// destruction unless xong() committed.
class GiaoDich {
 public:
  explicit GiaoDich(KetNoi& kn) : kn_(kn) {}
  Loi batDau() {
    Loi loi = kn_.thucThi("BEGIN IMMEDIATE");
    mo_ = !loi;
    return loi;
  }
  Loi xong() {
    Loi loi = kn_.thucThi("COMMIT");
    if (!loi) mo_ = false;
    return loi;
  }
  ~GiaoDich() {
    if (mo_) (void)kn_.thucThi("ROLLBACK");
  }
  GiaoDich(const GiaoDich&) = delete;
  GiaoDich& operator=(const GiaoDich&) = delete;

 private:
  KetNoi& kn_;
  bool mo_ = false;
};

}  // namespace lich_su
