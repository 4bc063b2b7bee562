// What installing and removing reach outside the process, passed in so that
// the steps can be checked against fakes (a recording service manager, tools
// that fail) and the real ones are used otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/loi.h"
#include "platform/service_manager.h"

struct MoiTruongCai {
  std::function<KetQua<std::string>()> duongDanChuongTrinh;
  // Puts the running program at its installed place and gives that path.
  std::function<KetQua<std::string>(const std::string& chuongTrinh)> datChuongTrinh;
  std::function<KetQua<std::string>(const std::string&, const std::vector<std::string>&)> chayAn;
  std::function<KetQua<std::unique_ptr<platform::QuanLyDichVu>>()> ketNoi;
  std::function<Loi()> goTunnel;
  std::function<void(int ms)> cho;
};

// The real steps; goTunnel removes the tunnel (DieuKhienWG::goTunnel, or the
// tunnel of a name read from a damaged file).
MoiTruongCai moiTruongThat(std::function<Loi()> goTunnel);

// Opens UDP port congLang (the record's listen port) in the firewall.
Loi caiDatVoi(const MoiTruongCai& mt, int64_t congLang);
Loi goBoVoi(const MoiTruongCai& mt);
void dungDichVuVoi(platform::DichVuMo& s, const std::function<void(int ms)>& cho);

// Copies the program to `dich` (its folder made when missing) through a
// temporary file beside it, replacing an older copy; an older copy that is
// still running is first moved aside to "<dich>.cu". Nothing is copied when
// the program already runs from `dich`. Gives `dich`.
KetQua<std::string> chepChuongTrinh(const std::string& chuongTrinh, const std::string& dich);

// The service's command line: the executable's path, in double quotes when
// luonNgoac or when it holds a blank or a tab.
std::string dongLenhDichVu(const std::string& chuongTrinh, bool luonNgoac);
