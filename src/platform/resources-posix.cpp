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
//
// A block past the mmap threshold gets pages of its own, handed back when it
// is freed. glibc raises that threshold to the size of each such block freed,
// so that after the first a dump's text (megabytes at ten thousand peers) and
// its index come from the heap, and leave holes there that later small blocks
// keep from going back. A threshold set once stays where it is.
constexpr int kNguongMmap = 128 * 1024;

void gioiHanVungNho(int soVung) {
  mallopt(M_ARENA_MAX, soVung);
  mallopt(M_MMAP_THRESHOLD, kNguongMmap);
}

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
