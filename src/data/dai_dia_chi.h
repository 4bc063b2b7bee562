// The VPN addresses handed to clients: the pool the server's network holds.
//
// A mask of 24 keeps the one /24 range: host numbers 2-254 of the first three
// parts of DiaChiMC. A mask of 25 to 30 takes those of them that are host
// addresses of DiaChiMC/MaskMang, in the same order. A mask of 8 to 23 adds, after
// those 253, every other address of DiaChiMC/MaskMang in ascending order,
// leaving out the network and broadcast addresses, the server's own and every
// address whose last byte is 0 or 255. Both work on a record the caller holds
// (a copy, or under its owner's lock).
#pragma once

#include <cstdint>
#include <string>

#include "data/cau_hinh.h"
#include "platform/loi.h"

// The widest and narrowest masks a record may hold.
inline constexpr int64_t kMaskRongNhat = 8;
inline constexpr int64_t kMaskHepNhat = 30;

// The lowest free candidate; "het dia chi VPN trong dai" when none is left.
// Sorts the taken addresses once: no scan that grows with the square of the
// clients.
KetQua<std::string> diaChiTiepTheo(const CauHinh& ch);

// True when addr is a host address of DiaChiMC/mask: inside that network
// and neither its network nor its broadcast address.
bool trongMang(const std::string& diaChiMC, int64_t mask, const std::string& addr);

// Whether ch may take this mask: kMaskRongNhat..kMaskHepNhat, and every
// client's address a host address of the new network. The current mask is
// always accepted. The error names the first client left outside.
Loi kiemTraMaskMoi(const CauHinh& ch, int64_t mask);
