// SPDX-License-Identifier: MIT
// zone-temp: print the temperature of one thermal zone as a single line
// for a desktop panel or status bar.
//
// The kernel's thermal class writes the temperature as a signed decimal
// integer of millidegrees Celsius followed by a line feed; hwmon's
// tempN_input files use the same form.  The line printed is the icon
// U+F2C9, a space, the whole degrees, "°C", a space and a line feed.

// The C library's own headers, not <cstdio> and the like: libstdc++'s
// wrappers are configured for glibc and do not build against musl.
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef SENSOR_PATH
#define SENSOR_PATH "/sys/class/thermal/thermal_zone7/temp"
#endif

namespace {

constexpr const char *sensor_path = SENSOR_PATH;

// "-2147483648\n" is the longest value the kernel writes; the rest leaves
// room for stray white space.  Anything longer is not a temperature.
constexpr size_t sensor_text_max = 32;

struct sensor_text {
    char bytes[sensor_text_max + 1];
    size_t length;
};

// Each step below returns nullptr on success, or the reason it failed.

const char *read_sensor_text(sensor_text *text) {
    FILE *file = fopen(sensor_path, "r");
    if (file == nullptr) {
        return strerror(errno);
    }
    // One read of a sysfs attribute returns the whole value, so the stream
    // needs no buffer of its own.
    setvbuf(file, nullptr, _IONBF, 0);
    // Asking for one byte more than fits tells an over-long file apart.
    text->length = fread(text->bytes, 1, sizeof text->bytes, file);
    // A sensor that is not ready fails the read (EIO, ENODATA, EAGAIN, ...):
    // that is reported, never retried.
    const char *reason = ferror(file) != 0 ? strerror(errno) : nullptr;
    fclose(file);
    if (reason == nullptr && text->length == 0) {
        reason = "empty file";
    }
    return reason;
}

// An optional sign and decimal digits with nothing but white space around
// them, in the range of the kernel's int.
const char *parse_millidegrees(sensor_text *text, int *millidegrees) {
    if (text->length > sensor_text_max || memchr(text->bytes, '\0', text->length) != nullptr) {
        return "not a temperature";
    }
    text->bytes[text->length] = '\0';
    char *end = nullptr;
    errno = 0;
    long value = strtol(text->bytes, &end, 10);
    if (end == text->bytes) {
        return "not a temperature";
    }
    while (isspace(static_cast<unsigned char>(*end)) != 0) {
        ++end;
    }
    if (*end != '\0') {
        return "not a temperature";
    }
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return "temperature out of range";
    }
    *millidegrees = static_cast<int>(value);
    return nullptr;
}

int print_readout(int degrees) {
    // A line that never reached the panel is a failure, so the flush is
    // checked here rather than left to exit().
    if (printf("\uF2C9 %d\u00B0C \n", degrees) < 0 || fflush(stdout) == EOF) {
        fprintf(stderr, "zone-temp: write error: %s\n", strerror(errno));
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

} // namespace

int main() {
    sensor_text text{};
    int millidegrees = 0;
    const char *reason = read_sensor_text(&text);
    if (reason == nullptr) {
        reason = parse_millidegrees(&text, &millidegrees);
    }
    if (reason != nullptr) {
        fprintf(stderr, "zone-temp: %s: %s\n", sensor_path, reason);
        return EXIT_FAILURE;
    }
    // Integer division truncates toward zero: the fraction is dropped, never
    // rounded, and -0.5 °C shows as 0.
    return print_readout(millidegrees / 1000);
}
