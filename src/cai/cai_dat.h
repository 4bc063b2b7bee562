// Installing and removing the program as a Windows service.
#pragma once

#include "platform/loi.h"

// Opens the firewall port, creates or updates the service "REDEDO" and starts it.
Loi caiDat();

// Stops and removes the service, the tunnel and the firewall rule. Never fails.
Loi goBo();
