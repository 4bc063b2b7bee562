// Running under the Service Control Manager.
#pragma once

// True when the process was started by the Service Control Manager as a
// service (and the test itself did not fail).
bool laDichVu();

// Runs the service "REDEDO" until the manager stops it.
void chayDichVu();
