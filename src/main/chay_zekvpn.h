// The program's whole course over a system seam: take the data folder over,
// build the owners of the lasting state (the registry and WireGuard) once,
// load the configuration, then run exactly one course with them: a command
// word, the service, or the foreground server. The shipped entry point and
// the test host that shortens the web server's limits both call it, so both
// run the same course.
#pragma once

#include "dich_vu/dich_vu.h"
#include "platform/moi_truong.h"

// tuyChon: the web server's limits and the sweep's period, the defaults in
// the shipped program. Gives the process's exit status. mt outlives the call; it may return while
// service work still runs on the owners only by leaving the process itself.
int chayZekVpn(platform::MoiTruong& mt, int argc, char** argv, const TuyChonChay& tuyChon);
