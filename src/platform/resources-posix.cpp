#include <malloc.h>
#include <sys/resource.h>

#include "platform/resources.h"

namespace platform {

// glibc gives each thread that meets a locked heap a new one (up to eight per
// core), and a heap keeps what its threads freed: a pool that grows would
// leave each of them holding a dashboard's worth of pages.
//
// Thread stacks keep the default size on purpose: glibc keeps up to 40 MiB of
// ended threads' stacks for reuse, each with its top pages resident, so
// smaller stacks would leave more of them held after a burst.
void gioiHanVungNho(int soVung) { mallopt(M_ARENA_MAX, soVung); }

void traBoNhoRanh() { malloc_trim(0); }

// Far enough for the connection cap and the children's pipes; children inherit
// the limit, and some still use select(), so not beyond need.
constexpr rlim_t kMoTaMuon = 8192;

size_t nangGioiHanMoTa() {
  rlimit gh{};
  if (getrlimit(RLIMIT_NOFILE, &gh) != 0) return 1024;
  rlim_t muon = gh.rlim_max < kMoTaMuon ? gh.rlim_max : kMoTaMuon;
  if (gh.rlim_cur < muon) {
    rlimit moi = gh;
    moi.rlim_cur = muon;
    if (setrlimit(RLIMIT_NOFILE, &moi) == 0) gh = moi;
  }
  return gh.rlim_cur == RLIM_INFINITY ? 0 : static_cast<size_t>(gh.rlim_cur);
}

}  // namespace platform
