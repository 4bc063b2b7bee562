#include "cai/cai_dat.h"

// Placeholder until installation lands.
Loi caiDat() { return Loi("chua lam"); }
Loi goBo() { return Loi(); }
