// SPDX-License-Identifier: MIT
// The floor under a lookup of a thermal zone by its type: one process
// making only the system calls of that scan, with no C library.  It lists
// the thermal class with getdents64 (sysfs fills the buffer while the next
// record fits, so room left for the longest means the end), reads each
// zone's type with openat relative to the listing, and then reads the one
// zone of that type and prints its line as zone-temp does.  bench/run builds
// it with -nostdlib, -DTHERMAL_CLASS="..." (from the folder it runs in) and
// -DZONE_TYPE="...".  It checks nothing but the type, which is the point.

#include "floor.h"

static char *append(char *to, const char *from) {
    while (*from != '\0') {
        *to++ = *from++;
    }
    *to = '\0';
    return to;
}

// Whether the type attribute's text is `type` and a line feed.
static int is_type(const char *text, long length, const char *type) {
    long i = 0;
    while (i < length && type[i] != '\0' && text[i] == type[i]) {
        ++i;
    }
    return type[i] == '\0' && i + 1 == length && text[i] == '\n';
}

static int is_zone(const char *name) {
    const char *zone = "thermal_zone";
    while (*zone != '\0' && *name == *zone) {
        ++name;
        ++zone;
    }
    return *zone == '\0';
}

FLOOR_ENTRY void _start(void) {
    char match[256];
    match[0] = '\0';
    long folder =
        system_call(SYS_openat, AT_FDCWD_NUMBER, (long)THERMAL_CLASS, O_DIRECTORY_FLAG, 0);
    // struct linux_dirent64: the record's length at byte 16, its name from
    // byte 19; a record is at most 280 bytes.
    __attribute__((aligned(8))) char records[2048];
    long got = 0;
    while ((got = system_call(SYS_getdents64, folder, (long)records, sizeof records, 0)) > 0) {
        for (long at = 0; at < got; at += *(unsigned short *)(records + at + 16)) {
            const char *name = records + at + 19;
            if (!is_zone(name)) {
                continue;
            }
            char type_path[280];
            append(append(type_path, name), "/type");
            char text[256];
            long fd = system_call(SYS_openat, folder, (long)type_path, 0, 0);
            long length = system_call(SYS_read, fd, (long)text, sizeof text, 0);
            system_call(SYS_close, fd, 0, 0, 0);
            if (is_type(text, length, ZONE_TYPE)) {
                append(match, name);
            }
        }
        if (got + 280 <= (long)sizeof records) {
            break;
        }
    }
    system_call(SYS_close, folder, 0, 0, 0);
    char path[512];
    append(append(append(append(path, THERMAL_CLASS), "/"), match), "/temp");
    print_readout(AT_FDCWD_NUMBER, path);
}
