#include "dich_vu/dich_vu.h"

// Placeholder until the service runtime lands.
bool laDichVu() { return false; }
void chayDichVu() {}
