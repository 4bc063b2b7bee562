// The quota side of the sweep: each client's bytes of the current local
// month from the history, the locks of the clients that reached their quota
// and the unlocks at a new month (data/han_muc.h), each logged as an action
// of the program itself.
#pragma once

#include "data/han_muc.h"
#include "data/so_dang_ky.h"
#include "lich_su/lich_su.h"
#include "platform/loi.h"
#include "platform/moi_truong.h"

namespace viec_nen {

// One pass at the instant bayGio (Unix nanoseconds) in mt's zone
// (apHanMuc), its lines in mt's log and, when lichSu is set, its events there
// too. Without a history nothing
// is locked (no figures), but a new month still unlocks. A failed save is
// logged and returned; the next pass tries again.
KetQua<DoiHanMuc> quetHanMuc(platform::MoiTruong& mt, SoDangKy& so, lich_su::LichSu* lichSu,
                             int64_t bayGio);

}  // namespace viec_nen
