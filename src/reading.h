// SPDX-License-Identifier: MIT
// Reading and parsing a sensor file: the kernel's thermal zones and hwmon
// chips write a temperature as a signed decimal integer of millidegrees
// Celsius followed by a line feed.  The command and configure's helper both
// judge a file by these two functions, so configure refuses exactly what a
// run would.
#pragma once

// The C library's own headers, not <cstdio> and the like: libstdc++'s
// wrappers are configured for glibc and do not build against musl.
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>

// "-2147483648\n" is the longest value the kernel writes; the rest leaves
// room for stray white space.  Anything longer is not a temperature.
constexpr size_t sensor_text_max = 32;

struct sensor_text {
    char bytes[sensor_text_max + 1];
    size_t length;
};

// Each step returns nullptr on success, or the reason it failed.

// The thermal core marks a zone with no valid temperature by a value below
// 0 K (THERMAL_TEMP_INVALID, -274000), and a drive that reports 0 K gives
// -273150: neither is a reading.
constexpr char no_valid_temperature[] = "no valid temperature (at or below absolute zero)";

// The bytes a stream has read from its file and not yet handed out.  musl
// says so itself; glibc's stream holds them between two pointers it shows.
inline size_t bytes_read_ahead(FILE *file) {
#ifdef __GLIBC__
    return static_cast<size_t>(file->_IO_read_end - file->_IO_read_ptr);
#else
    return __freadahead(file);
#endif
}

inline const char *read_sensor_text(const char *path, sensor_text *text) {
    FILE *file = fopen(path, "r");
    if (file == nullptr) {
        return strerror(errno);
    }
    // The first byte taken makes the stream's one read, of as much as its
    // buffer holds; the rest of what that read brought is taken from the
    // buffer, up to one byte more than fits, which tells an over-long file
    // apart.  A sysfs attribute comes whole in one read, so a value that
    // ends its line there is all of it and is not read again; anything else
    // is read on, to its end or past what fits.
    text->length = fread(text->bytes, 1, 1, file);
    if (text->length == 1) {
        const size_t room = sizeof text->bytes - 1;
        const size_t ahead = bytes_read_ahead(file);
        text->length += fread(text->bytes + 1, 1, ahead < room ? ahead : room, file);
        if (text->bytes[text->length - 1] != '\n') {
            text->length +=
                fread(text->bytes + text->length, 1, sizeof text->bytes - text->length, file);
        }
    }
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
inline const char *parse_millidegrees(sensor_text *text, int *millidegrees) {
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
    if (value <= -273150) {
        return no_valid_temperature;
    }
    *millidegrees = static_cast<int>(value);
    return nullptr;
}
