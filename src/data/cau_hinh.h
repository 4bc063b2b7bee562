// The configuration record, its file rededo.json and the data folder.
//
// Locking: `cfg.mu` guards every field of `cfg`. It is a plain, non-re-entrant
// lock. Every change holds it from before its first read until its save has
// returned; every read that may run beside a change holds it while it copies.
// Operations whose names end in KhongKhoa expect the caller to hold it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/thoi_diem.h"
#include "platform/loi.h"

// One client machine.
struct MayKhach {
  std::string Id;
  std::string Ten;
  std::string GhiChu;
  std::string DiaChiVPN;
  std::string KhoaRieng;
  std::string KhoaCong;
  bool Bat = false;
  ThoiDiem Tao;
  // When set, the moment from which the client is locked (data/het_han.h).
  std::optional<ThoiDiem> HetHan;
};

// The whole lasting state. Copying copies the fields, never the lock.
struct CauHinh {
  std::string KhoaRiengMC;
  std::string KhoaCongMC;
  std::string DiaChiMC;
  int64_t MaskMang = 0;
  int64_t CongLang = 0;
  std::string DiemCuoi;
  std::string AdminUser;
  std::string AdminSalt;
  std::string AdminHash;
  std::string DiaChiWeb;
  std::string TenTunnel;
  std::vector<MayKhach> Peers;
  // The file held `null` (or nothing) for the client list; it is written
  // back that way until the first client is added.
  bool PeersNull = false;

  mutable std::mutex mu;

  CauHinh() = default;
  CauHinh(const CauHinh& o) { ganTruong(o); }
  CauHinh& operator=(const CauHinh& o) {
    if (this != &o) ganTruong(o);
    return *this;
  }

 private:
  void ganTruong(const CauHinh& o);
};

// The one process-wide record, set once by napCauHinh before other tasks run.
extern CauHinh cfg;
// Full path of the configuration file, set by napCauHinh.
extern std::string epFile;

// The data folder: "ProgramData" (or its platform default) joined with
// RED-EDO. Created, protected, on every call; a failure to create it is not
// reported here but at the first write into it.
std::string thuMucDuLieu();

// Loads rededo.json into cfg, or runs the first-run set-up when it does not
// exist. A malformed file, or one holding a harmful value (see
// kiemTraCauHinh), gives "doc cau hinh loi: ..." and leaves it alone.
Loi napCauHinh();

// Writes cfg whole through rededo.json.tmp and a rename. Caller holds cfg.mu
// (the first-run set-up excepted: no other task exists yet).
Loi luuCauHinhKhongKhoa();

// The file's byte layout, both ways.
KetQua<std::string> maHoaCauHinh(const CauHinh& ch);
// Decodes into ra (which should be empty). The error text is the decoder's.
Loi giaiMaCauHinh(const std::string& bytes, CauHinh& ra);
