// SPDX-License-Identifier: MIT
// zone-temp: print the temperature of one sensor as a single line for a
// desktop panel or status bar.
//
// The line is the icon U+F2C9, a space, the whole degrees Celsius, "°C", a
// space and a line feed.  Which sensor is read is fixed when the command is
// built (zone-temp-sensor.h, which configure writes): the default build
// reads thermal zone 7 by its number; a build for another sensor names it by
// what lasts across reboots and finds it at each run (lookup.h).  With no
// reading, it prints nothing on standard output, one line on standard error
// saying why, and exits with status 1.

#include "lookup.h"
#include "reading.h"
#include "zone-temp-sensor.h"

// A name this build cannot hold stops the compiler with its reason: a cross
// build's configure cannot check it on the machine it will run on.
#define ZONE_TEMP_REFUSE(id, words)                                                                \
    static_assert(build_problem_of(sensor.name) != name_problem::id, "SENSOR_PATH: " words);
ZONE_TEMP_NAME_PROBLEMS(ZONE_TEMP_REFUSE)

#ifdef ZONE_TEMP_OWN_ALLOCATOR
#ifndef ZONE_TEMP_ARENA_BYTES
#define ZONE_TEMP_ARENA_BYTES 4096
#endif
// The run's one allocation, fopen's stream, served from a static arena:
// musl's malloc costs a tenth of a run to set itself up for it.  Only the
// static musl build replaces the allocator, where nothing else can call it.
// What does not fit fails as any allocation does, and the read reports it.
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
#endif

namespace {

// A file named as written, from /, needs no lookup: the default's run is
// one open, one read and one close.
constexpr bool sensor_needs_lookup =
    kind_of(sensor.name) != sensor_kind::file || sensor.root[0] != '\0';

int fail(const char *what, const char *reason) {
    fprintf(stderr, "zone-temp: %s: %s\n", what, reason);
    return EXIT_FAILURE;
}

int print_readout(int degrees) {
    // A line that never reached the panel is a failure.  glibc's printf only
    // fills stdout's buffer when stdout is a pipe or a file, and the write,
    // with its error, happens in the flush; musl's printf writes at once and
    // fails itself.  So both are checked here rather than left to exit().
    if (printf("\uF2C9 %d\u00B0C \n", degrees) < 0 || fflush(stdout) == EOF) {
        return fail("write error", strerror(errno));
    }
    return EXIT_SUCCESS;
}

} // namespace

int main() {
    const char *path = sensor.name;
    char found[PATH_MAX];
    if constexpr (sensor_needs_lookup) {
        char why[320];
        const lookup_result lookup = locate_sensor(sensor, found, why, sizeof why);
        if (lookup.found != answer::one) {
            return fail(sensor.name, lookup.reason);
        }
        path = found;
    }

    sensor_text text{};
    int millidegrees = 0;
    const char *reason = read_sensor_text(path, &text);
    if (reason == nullptr) {
        reason = parse_millidegrees(&text, &millidegrees);
    }
    if (reason != nullptr) {
        return fail(path, reason);
    }
    // Integer division truncates toward zero: the fraction is dropped, never
    // rounded, and -0.5 °C shows as 0.
    return print_readout(millidegrees / 1000);
}
