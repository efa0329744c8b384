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
    // A line that never reached the panel is a failure.  Standard output is
    // fully buffered whatever it is, so that the line leaves in one write, in
    // the flush, and musl need not ask whether it is a terminal.  The print
    // is checked too, and neither is left to exit().
    setvbuf(stdout, nullptr, _IOFBF, 0);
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
