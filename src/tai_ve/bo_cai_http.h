// The installer file server behind "/bocai/": files streamed from the
// installer folder with ranges and conditional requests, folder listings,
// and the redirects that keep folder links working. No path leaves the folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "may_chu/http.h"
#include "platform/moi_truong.h"

namespace web {

inline constexpr char kTienToBoCai[] = "/bocai/";

// The policy of every "/bocai/" answer: a sandbox that only lets downloads out.
inline constexpr char kChinhSachBoCai[] = "sandbox allow-downloads";

// The route "/bocai/": serves the installer folder (made again when missing),
// every answer sandboxed by kChinhSachBoCai. The folder is read through mt.
void xuLyBoCai(platform::MoiTruong& mt, const YeuCau& r, TraLoi& w);

// Serves thuMuc, read through mt, for a request whose decoded path starts
// with tienTo.
void phucVuThuMuc(platform::MoiTruong& mt, const std::string& thuMuc, const std::string& tienTo,
                  const YeuCau& r, TraLoi& w);

// The segments of a decoded path inside the folder ("a/b/" -> a, b). False
// when a segment could reach outside it or name something else than a file
// on Windows: "." or "..", NUL and other control bytes, '\\', ':' (drive
// letters, alternate streams), the characters Windows forbids in names, a
// trailing dot or blank, or a device name (CON, NUL, COM1, ...). The same
// rules hold on every platform, so a folder behaves alike everywhere.
bool tachDuongDanAnToan(const std::string& conLai, std::vector<std::string>& doan);

// The content type of a file name's extension; "" when not in the table.
std::string loaiTheoDuoi(const std::string& ten);
// The content type guessed from a file's first bytes (up to 512).
std::string loaiTheoNoiDung(const std::string& dau);

// A Range header against a file of the given size.
struct KetQuaRange {
  enum Loai { CaFile, MotDoan, KhongThoa } loai = CaFile;
  int64_t batDau = 0;
  int64_t doDai = 0;
};
// Only one "bytes=" range is honoured; several ranges or a malformed header
// are ignored (the whole file is sent), as HTTP allows.
KetQuaRange phanTichRange(const std::string& tieuDe, int64_t kichThuoc);

}  // namespace web
