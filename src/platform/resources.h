// The process's own resources, tuned for a server that starts and ends many
// threads: the C library's heaps and the limit of open descriptors.
#pragma once

#include <cstddef>

namespace platform {

// Lets every thread share at most soVung heaps of the C library, and gives
// each large block pages of its own, handed back when it is freed. Call
// before the threads it should govern are started.
void gioiHanVungNho(int soVung);

// Hands the free pages of the C library's heaps back to the system.
void traBoNhoRanh();

// Raises the process's limit of open descriptors as far as it may go and
// gives the limit then in force; 0 where sockets have no such limit.
size_t nangGioiHanMoTa();

}  // namespace platform
