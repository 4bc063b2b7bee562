// The configuration record, the layout of its file rededo.json and the data
// folder. The record's owner, its lock and its save are in data/so_dang_ky.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/thoi_diem.h"
#include "platform/files.h"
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
  // When set, the monthly quota in GiB, a positive number (data/han_muc.h).
  std::optional<double> HanMucGb;
  // The local month ("2026-12") in which its quota locked it; "" when it is
  // not locked by its quota.
  std::string KhoaHanMuc;
};

// A further administrator account (data/tai_khoan.h). The password is hashed
// as the primary administrator's is.
struct TaiKhoan {
  std::string Ten;
  std::string Hash;
  std::string Salt;
  std::string VaiTro;  // kVaiTroQuanTri or kVaiTroChiXem
  // The second factor: the TOTP secret in base32, empty while it is off, and
  // the recovery codes not yet spent, each "salt:hash" (data/ma_du_phong.h).
  std::string Totp;
  std::vector<std::string> MaDuPhong;
};

// The whole lasting state. A plain value: the owner guards it.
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
  // The primary administrator's second factor, as TaiKhoan's. Both are left
  // out of the file while empty, so a file without them keeps its bytes.
  std::string AdminTotp;
  std::vector<std::string> AdminMaDuPhong;
  std::string DiaChiWeb;
  std::string TenTunnel;
  // The further accounts; left out of the file while there is none.
  std::vector<TaiKhoan> DsTaiKhoan;
  std::vector<MayKhach> Peers;
  // The file held `null` (or nothing) for the client list; it is written
  // back that way until the first client is added.
  bool PeersNull = false;
};

// The data folder: "ProgramData" (or its platform default) joined with
// RED-EDO. Only the path: main creates and protects the folder at its start.
std::string thuMucDuLieu();

// One client in place of the record's client at viTri, or after the last
// one when viTri is the list's size: a change to one client, saved without
// copying the record.
struct MotMayKhach {
  size_t viTri = 0;
  const MayKhach* may = nullptr;
};

// The file's byte layout, both ways. With mot, the bytes of ch with that
// one client put in.
KetQua<std::string> maHoaCauHinh(const CauHinh& ch, const MotMayKhach* mot = nullptr);
// The same bytes handed to ghi in pieces as they are made, for a save that
// writes them straight to its file; ghi's first error ends it.
Loi vietCauHinh(const CauHinh& ch, const MotMayKhach* mot, const platform::GhiPhan& ghi);
// Decodes into ra (which should be empty). The error text is the decoder's.
Loi giaiMaCauHinh(const std::string& bytes, CauHinh& ra);
