/*
 * Asks Windows for its adapters in one buffer, then walks two nested lists, adapters and their
 * unicast addresses, and collects the IPv4 and IPv6 ones as text. Both lists live inside that
 * buffer, so it must stay untouched during the walk.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, which it needs.
#include <iphlpapi.h>

#include <vector>

#include "platform/dia_chi_may.h"
#include "platform/he_thong_win32.h"

namespace platform {

KetQua<std::vector<std::string>> diaChiCuaMay() {
  KetQua<std::vector<std::string>> kq;
  const ULONG co = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER |
                   GAA_FLAG_SKIP_FRIENDLY_NAME;
  // The list's size is known only by asking; an adapter may appear between
  // two calls, so a few rounds are allowed.
  ULONG dai = 16 * 1024;
  std::vector<unsigned char> bo;
  ULONG ma = ERROR_BUFFER_OVERFLOW;
  // On overflow the call writes the size it needs into dai, and the next round allocates that
  // much. An overflow in the fourth round too ends as an error below.
  for (int lan = 0; lan < 4 && ma == ERROR_BUFFER_OVERFLOW; ++lan) {
    bo.assign(dai, 0);
    ma = GetAdaptersAddresses(AF_UNSPEC, co, nullptr,
                              reinterpret_cast<IP_ADAPTER_ADDRESSES*>(bo.data()), &dai);
  }
  // No addresses found is an empty list, not a failure.
  if (ma == ERROR_NO_DATA) return kq;
  if (ma != NO_ERROR) {
    // The code is passed on because this function returns its error as its result.
    kq.loi = win32::loiHeThong("doc dia chi cua", "may", ma);
    return kq;
  }
  for (auto* ad = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(bo.data()); ad != nullptr;
       ad = ad->Next) {
    for (IP_ADAPTER_UNICAST_ADDRESS* u = ad->FirstUnicastAddress; u != nullptr; u = u->Next) {
      const sockaddr* sa = u->Address.lpSockaddr;
      if (sa == nullptr) continue;
      char buf[INET6_ADDRSTRLEN] = {};
      const void* a = nullptr;
      if (sa->sa_family == AF_INET) a = &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr;
      if (sa->sa_family == AF_INET6) a = &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr;
      if (a != nullptr && inet_ntop(sa->sa_family, a, buf, sizeof buf) != nullptr) {
        kq.giaTri.push_back(buf);
      }
    }
  }
  return kq;
}

}  // namespace platform
