// SPDX-License-Identifier: MIT
// The allocator of the static musl build, where nothing but the command can
// call it: a run's one allocation, fopen's stream, served from a static
// arena.  musl's malloc costs a tenth of a run to set itself up for it.
// Only that build links this file (cmake/ZoneTempLibc.cmake); the others
// keep their C library's allocator.
//
// The arena is as large as the stream musl's fopen asks for (1,264 bytes on
// x86-64: the FILE, room to push back, and its BUFSIZ buffer), rounded as
// below, so that the program's writable data fits in one page: one page
// fault less a run, and a run under a data limit of one page reaches the
// allocation, and reports it, rather than dying as it starts.  What does not
// fit fails as any allocation does, and the read reports it.

#include <errno.h>
#include <stddef.h>
#include <stdlib.h>

#ifndef ZONE_TEMP_ARENA_BYTES
#define ZONE_TEMP_ARENA_BYTES 1280
#endif

namespace {
alignas(16) unsigned char arena[ZONE_TEMP_ARENA_BYTES];
size_t arena_used = 0;
} // namespace

// Each block is rounded up past its size to a multiple of 16 bytes, so that
// none is empty and each is aligned for any type.
extern "C" void *malloc(size_t size) {
    const size_t rounded = (size + 16) & ~static_cast<size_t>(15);
    if (rounded < size || rounded > sizeof arena - arena_used) {
        errno = ENOMEM;
        return nullptr;
    }
    void *block = arena + arena_used;
    arena_used += rounded;
    return block;
}

// The arena is zero, and never reused.
extern "C" void *calloc(size_t count, size_t size) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return malloc(bytes);
}

// A block's size is not kept, so it cannot grow: that fails as an
// allocation does, and leaves the block as it was.
// cppcheck-suppress constParameter ; the C library's signature
extern "C" void *realloc(void *block, size_t size) {
    if (block == nullptr) {
        return malloc(size);
    }
    errno = ENOMEM;
    return nullptr;
}

extern "C" void free(void * /*block*/) {
}
