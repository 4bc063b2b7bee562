#include "wg/ap_dung.h"

// Placeholder until the WireGuard integration lands.
DuongDanWG duongDanWG() { return {}; }
KetQua<FileMayChu> ghiCauHinhMayChu() { return {}; }
bool tunnelDaCai() { return false; }
KetQua<std::string> apDung() { return {"", Loi("chua lam")}; }
Loi goTunnel() { return Loi("chua cai WireGuard"); }
