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

static_assert(form_problem(sensor.form) == nullptr,
              "zone-temp-sensor.h names no sensor zone-temp can read: configure says why");

namespace {

// A file named as written, from /, needs no lookup: the default's run is
// one open, one read and one close.
constexpr bool sensor_needs_lookup =
    kind_of(sensor.form) != sensor_kind::file || sensor.root[0] != '\0';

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
    const char *path = sensor.form;
    char found[PATH_MAX];
    if constexpr (sensor_needs_lookup) {
        char why[320];
        const char *reason = locate_sensor(sensor, found, why, sizeof why);
        if (reason != nullptr) {
            return fail(sensor.form, reason);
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
