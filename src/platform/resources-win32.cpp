#include <malloc.h>

#include "platform/resources.h"

namespace platform {

// The C runtime allocates from one process heap for every thread, and a
// thread's stack is reserved as the program header says, committed only as
// it is touched and released when the thread ends: nothing to tune.
void gioiHanVungNho(int) {}

void traBoNhoRanh() { _heapmin(); }

// Sockets are handles, not C runtime descriptors, and have no such limit.
size_t nangGioiHanMoTa() { return 0; }

}  // namespace platform
