#include "web/web.h"

// Placeholder until the web server lands.
Loi batDauWeb() { return Loi("chua lam"); }
