// What installing and removing reach outside the process, passed in so that
// the steps can be checked against fakes (a recording service manager, tools
// that fail) and the real ones are used otherwise.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/loi.h"
#include "platform/service_manager.h"

struct MoiTruongCai {
  std::function<KetQua<std::string>()> duongDanChuongTrinh;
  std::function<KetQua<std::string>(const std::string&, const std::vector<std::string>&)> chayAn;
  std::function<KetQua<std::unique_ptr<platform::QuanLyDichVu>>()> ketNoi;
  std::function<Loi()> goTunnel;
  std::function<void(int ms)> cho;
};

MoiTruongCai moiTruongThat();

Loi caiDatVoi(const MoiTruongCai& mt);
Loi goBoVoi(const MoiTruongCai& mt);
void dungDichVuVoi(platform::DichVuMo& s, const std::function<void(int ms)>& cho);

// The service's command line: the executable's path, in double quotes when
// luonNgoac or when it holds a blank or a tab.
std::string dongLenhDichVu(const std::string& chuongTrinh, bool luonNgoac);
