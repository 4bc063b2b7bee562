/*
 * Turns SQLite's C calls into owned objects and Loi values. KetNoi opens the file and prepares
 * each CauLenh, whose parameters are bound, then stepped, then read column by column while a row
 * is current. A failing step, prepare or open goes through loiSqlite, so its code can later be
 * sorted into damaged or unopenable. Neither class locks.
 */
#include "lich_su/sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace lich_su {

namespace {
// How long a statement waits for another connection's lock before failing.
constexpr int kChoKhoaMs = 5000;
}  // namespace

// Must run before another call on db replaces its message. The mask reduces an extended code to
// its primary one: 267 (SQLITE_CORRUPT_VTAB) becomes 11 (SQLITE_CORRUPT), which laFileHong
// compares with.
Loi loiSqlite(sqlite3* db, int ma, const std::string& viec) {
  std::string thongDiep = db ? sqlite3_errmsg(db) : sqlite3_errstr(ma);
  return Loi("sqlite " + viec + ": " + thongDiep, ma & 0xff);
}

Loi loiHong(const std::string& thongDiep) { return Loi(thongDiep, SQLITE_CORRUPT); }

bool laFileHong(const Loi& loi) {
  return loi && (loi.ma() == SQLITE_CORRUPT || loi.ma() == SQLITE_NOTADB);
}

CauLenh::~CauLenh() { sqlite3_finalize(st_); }

CauLenh::CauLenh(CauLenh&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)), st_(std::exchange(o.st_, nullptr)) {}

CauLenh& CauLenh::operator=(CauLenh&& o) noexcept {
  // Without this test, moving a statement onto itself would finalize it and keep the dead pointer.
  if (this != &o) {
    sqlite3_finalize(st_);
    db_ = std::exchange(o.db_, nullptr);
    st_ = std::exchange(o.st_, nullptr);
  }
  return *this;
}

CauLenh& CauLenh::gan(int i, int64_t v) {
  sqlite3_bind_int64(st_, i, v);
  return *this;
}

CauLenh& CauLenh::gan(int i, const std::string& v) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so v may be a temporary.
  sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  return *this;
}

CauLenh& CauLenh::ganRong(int i) {
  sqlite3_bind_null(st_, i);
  return *this;
}

KetQua<bool> CauLenh::buoc() {
  int ma = sqlite3_step(st_);
  if (ma == SQLITE_ROW) return {true, {}};
  if (ma == SQLITE_DONE) return {false, {}};
  Loi loi = loiSqlite(db_, ma, "buoc");
  sqlite3_reset(st_);
  return {false, loi};
}

// Rows are discarded. On an error buoc() has already reset the statement.
Loi CauLenh::chay() {
  for (;;) {
    KetQua<bool> kq = buoc();
    if (kq.loi) return kq.loi;
    if (!kq.giaTri) break;
  }
  sqlite3_reset(st_);
  return {};
}

void CauLenh::datLai() {
  sqlite3_reset(st_);
  // A reset alone keeps the old bindings; cleared, a parameter not bound again is NULL.
  sqlite3_clear_bindings(st_);
}

int64_t CauLenh::soNguyen(int cot) const { return sqlite3_column_int64(st_, cot); }

std::string CauLenh::chu(int cot) const {
  const unsigned char* p = sqlite3_column_text(st_, cot);
  // Asked after the text, since fetching that may convert the value and change its length. NULL
  // reads as "", which only laRong tells from an empty text.
  int n = sqlite3_column_bytes(st_, cot);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : "";
}

bool CauLenh::laRong(int cot) const { return sqlite3_column_type(st_, cot) == SQLITE_NULL; }

bool laKhongMoDuoc(const Loi& loi) { return loi && loi.ma() == SQLITE_CANTOPEN; }

KetQua<std::unique_ptr<KetNoi>> KetNoi::mo(const std::string& duongDan) {
  sqlite3* db = nullptr;
  int co = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
  int ma = sqlite3_open_v2(duongDan.c_str(), &db, co, nullptr);
  if (ma != SQLITE_OK) {
    // A failed open usually still yields a handle: it holds the message and must be closed.
    Loi loi = loiSqlite(db, ma, "mo " + duongDan);
    sqlite3_close_v2(db);
    return {nullptr, loi};
  }
  sqlite3_extended_result_codes(db, 0);
  sqlite3_busy_timeout(db, kChoKhoaMs);
  // A small page cache: the file's pages stay in the system's cache anyway,
  // and the program's own memory is kept for the registry.
  sqlite3_exec(db, "PRAGMA cache_size = -128", nullptr, nullptr, nullptr);
  return {std::unique_ptr<KetNoi>(new KetNoi(db)), {}};
}

// Statements still alive delay the real close until they are finalized.
KetNoi::~KetNoi() { sqlite3_close_v2(db_); }

Loi KetNoi::thucThi(const char* sql) {
  int ma = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return ma == SQLITE_OK ? Loi() : loiSqlite(db_, ma, "chay");
}

KetQua<CauLenh> KetNoi::chuanBi(const char* sql) {
  sqlite3_stmt* st = nullptr;
  // Compiles only the first statement of sql; several need thucThi.
  int ma = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
  if (ma != SQLITE_OK) return {CauLenh(), loiSqlite(db_, ma, "chuan bi")};
  return {CauLenh(db_, st), {}};
}

KetQua<int64_t> KetNoi::soDon(const char* sql) {
  KetQua<CauLenh> cl = chuanBi(sql);
  if (cl.loi) return {0, cl.loi};
  KetQua<bool> co = cl.giaTri.buoc();
  if (co.loi) return {0, co.loi};
  return {co.giaTri ? cl.giaTri.soNguyen(0) : 0, {}};
}

// Reads the first row only; no row gives "", as soDon gives 0.
KetQua<std::string> KetNoi::chuDon(const char* sql) {
  KetQua<CauLenh> cl = chuanBi(sql);
  if (cl.loi) return {"", cl.loi};
  KetQua<bool> co = cl.giaTri.buoc();
  if (co.loi) return {"", co.loi};
  return {co.giaTri ? cl.giaTri.chu(0) : "", {}};
}

}  // namespace lich_su
