// go-bo and --go-tunnel when rededo.json does not load: a damaged file must
// not keep the service, the tunnel and the firewall rule from being removed.
#pragma once

#include <string>

#include "platform/loi.h"
#include "platform/moi_truong.h"

// True for the removal words, "go-bo" and "--go-tunnel": they load the file
// without the first-run set-up (SoDangKy::napCauHinhCoSan), so that with no
// rededo.json they remove the default tunnel instead of making a server.
bool laLenhGo(const std::string& lenh);

// For "go-bo" and "--go-tunnel": prints one warning line to standard error
// ("Canh bao: khong doc duoc rededo.json (<loiNap>), dung ten tunnel <ten>
// ..."), runs the command through mt for the tunnel named in thuMuc's rededo.json
// (docTenTunnel) or else the first run's name, and prints its outcome as the
// command word does. Needs no registry. Gives the exit status; -1 for any
// other argument, printing nothing.
int goKhiKhongNap(platform::MoiTruong& mt, const std::string& lenh, const std::string& thuMuc,
                  const Loi& loiNap);
