/*
 * Walks the system's linked list of interface addresses and collects the IPv4 and IPv6 ones as
 * text, in the order listed. The list is freed once the texts are copied out.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "platform/dia_chi_may.h"
#include "platform/he_thong_posix.h"

namespace platform {

KetQua<std::vector<std::string>> diaChiCuaMay() {
  KetQua<std::vector<std::string>> kq;
  ifaddrs* ds = nullptr;
  if (getifaddrs(&ds) != 0) {
    kq.loi = posix::loiHeThong("doc dia chi cua", "may");
    return kq;
  }
  for (ifaddrs* i = ds; i != nullptr; i = i->ifa_next) {
    // An interface may have no address at all. Other families leave a null below and are skipped.
    if (i->ifa_addr == nullptr) continue;
    char buf[INET6_ADDRSTRLEN] = {};
    const void* a = nullptr;
    int ho = i->ifa_addr->sa_family;
    if (ho == AF_INET) a = &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
    if (ho == AF_INET6) a = &reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr;
    if (a != nullptr && inet_ntop(ho, a, buf, sizeof buf) != nullptr) kq.giaTri.push_back(buf);
  }
  freeifaddrs(ds);
  return kq;
}

}  // namespace platform
