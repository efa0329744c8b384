// SPDX-License-Identifier: MIT
// zone-temp: print the temperature of one thermal zone as a single line
// for a desktop panel or status bar.
//
// The kernel's thermal class writes the temperature as a signed decimal
// integer of millidegrees Celsius followed by a line feed; hwmon's
// tempN_input files use the same form.  The line printed is the icon
// U+F2C9, a space, the whole degrees, "°C", a space and a line feed.
//
// Which file is read is fixed at build time.  The default build reads
// thermal zone 7 by its number.  A build for another sensor names it by
// what the kernel keeps from one boot to the next, since zone and chip
// numbers are handed out in the order drivers register:
//   SENSOR_DEVICE_HWMON  a device's hwmon/ folder, whose one hwmonN chip
//                        holds SENSOR_INPUT;
//   SENSOR_ZONE_TYPE     the one thermal zone of that type;
//   SENSOR_CHIP_NAME     the one hwmon chip of that name, holding SENSOR_INPUT
//                        (and, where given, whose SENSOR_LABEL_FILE holds
//                        SENSOR_CHIP_LABEL).
// SENSOR_NAME is how error lines name a sensor that was not found.

// The C library's own headers, not <cstdio> and the like: libstdc++'s
// wrappers are configured for glibc and do not build against musl.
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(SENSOR_DEVICE_HWMON) || defined(SENSOR_ZONE_TYPE) || defined(SENSOR_CHIP_NAME)
#define SENSOR_LOOKUP 1
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#ifndef SENSOR_PATH
#define SENSOR_PATH "/sys/class/thermal/thermal_zone7/temp"
#endif
#ifndef SENSOR_THERMAL_CLASS
#define SENSOR_THERMAL_CLASS "/sys/class/thermal"
#endif
#ifndef SENSOR_HWMON_CLASS
#define SENSOR_HWMON_CLASS "/sys/class/hwmon"
#endif

namespace {

// "-2147483648\n" is the longest value the kernel writes; the rest leaves
// room for stray white space.  Anything longer is not a temperature.
constexpr size_t sensor_text_max = 32;

struct sensor_text {
    char bytes[sensor_text_max + 1];
    size_t length;
};

// Each step below returns nullptr on success, or the reason it failed.

// Reads up to `size` bytes of a sysfs attribute in one read.
const char *read_attribute(const char *path, char *bytes, size_t size, size_t *length) {
    FILE *file = fopen(path, "r");
    if (file == nullptr) {
        return strerror(errno);
    }
    // One read of a sysfs attribute returns the whole value, so the stream
    // needs no buffer of its own.
    setvbuf(file, nullptr, _IONBF, 0);
    *length = fread(bytes, 1, size, file);
    // A sensor that is not ready fails the read (EIO, ENODATA, EAGAIN, ...):
    // that is reported, never retried.
    const char *reason = ferror(file) != 0 ? strerror(errno) : nullptr;
    fclose(file);
    return reason;
}

const char *read_sensor_text(const char *path, sensor_text *text) {
    // Asking for one byte more than fits tells an over-long file apart.
    const char *reason = read_attribute(path, text->bytes, sizeof text->bytes, &text->length);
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

#ifdef SENSOR_LOOKUP

// Writes FOLDER/NAME into `path`; false where it does not fit.  Plain
// copies: printf's machinery would cost a run more than the lookup itself.
bool join_path(char *path, size_t size, const char *folder, const char *name) {
    size_t folder_length = strlen(folder);
    size_t name_length = strlen(name);
    if (folder_length + 1 + name_length >= size) {
        return false;
    }
    // The folder's copy needs no zero of its own: the name's comes after it.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    memcpy(path, folder, folder_length);
    path[folder_length] = '/';
    memcpy(path + folder_length + 1, name, name_length + 1);
    return true;
}

#ifndef SENSOR_DEVICE_HWMON
// Whether the attribute at folder/name holds exactly `want` and a line feed.
bool attribute_is(const char *folder, const char *name, const char *want) {
    char path[PATH_MAX];
    char bytes[256];
    size_t length = 0;
    if (!join_path(path, sizeof path, folder, name) ||
        read_attribute(path, bytes, sizeof bytes, &length) != nullptr) {
        return false;
    }
    size_t want_length = strlen(want);
    return length == want_length + 1 && memcmp(bytes, want, want_length) == 0 &&
           bytes[want_length] == '\n';
}
#endif

// The number N of an entry named PREFIX followed by decimal digits, or -1.
long entry_number(const char *entry, const char *prefix) {
    size_t length = strlen(prefix);
    if (strncmp(entry, prefix, length) != 0 || entry[length] == '\0') {
        return -1;
    }
    long number = 0;
    for (const char *digit = entry + length; *digit != '\0'; ++digit) {
        if (isdigit(static_cast<unsigned char>(*digit)) == 0 || number > 99999999) {
            return -1;
        }
        number = number * 10 + (*digit - '0');
    }
    return number;
}

// Whether the entry PREFIXN of `folder` is the sensor this build reads.
bool entry_matches(const char *folder) {
#if defined(SENSOR_ZONE_TYPE)
    return attribute_is(folder, "type", SENSOR_ZONE_TYPE);
#elif defined(SENSOR_CHIP_LABEL)
    return attribute_is(folder, "name", SENSOR_CHIP_NAME) &&
           attribute_is(folder, SENSOR_LABEL_FILE, SENSOR_CHIP_LABEL);
#elif defined(SENSOR_CHIP_NAME)
    return attribute_is(folder, "name", SENSOR_CHIP_NAME);
#else
    (void)folder;
    return true;
#endif
}

#if defined(SENSOR_DEVICE_HWMON)
constexpr const char *lookup_folder = SENSOR_DEVICE_HWMON;
constexpr const char *lookup_prefix = "hwmon";
constexpr const char *lookup_missing = "no hwmon chip in its device's hwmon folder";
constexpr const char *lookup_several = "more than one hwmon chip in its device's hwmon folder:";
constexpr const char *lookup_file = SENSOR_INPUT;
#elif defined(SENSOR_ZONE_TYPE)
constexpr const char *lookup_folder = SENSOR_THERMAL_CLASS;
constexpr const char *lookup_prefix = "thermal_zone";
constexpr const char *lookup_missing = "no thermal zone of this type";
constexpr const char *lookup_several = "more than one thermal zone of this type:";
constexpr const char *lookup_file = "temp";
#else
constexpr const char *lookup_folder = SENSOR_HWMON_CLASS;
constexpr const char *lookup_prefix = "hwmon";
#ifdef SENSOR_CHIP_LABEL
constexpr const char *lookup_missing = "no hwmon chip of this name with this label";
constexpr const char *lookup_several = "more than one hwmon chip of this name with this label:";
#else
constexpr const char *lookup_missing = "no hwmon chip of this name";
constexpr const char *lookup_several = "more than one hwmon chip of this name:";
#endif
constexpr const char *lookup_file = SENSOR_INPUT;
#endif

// Room for the matches a message can name; more are counted, not named.
constexpr int lookup_named_max = 8;

// Keeps the lowest numbers seen, in order, in `numbers`, which has room for
// lookup_named_max; `kept` is how many it holds.
void keep_lowest(long *numbers, int *kept, long number) {
    int at = *kept;
    if (at < lookup_named_max) {
        ++*kept;
    } else if (numbers[at - 1] > number) {
        --at; // the highest gives way
    } else {
        return;
    }
    for (; at > 0 && numbers[at - 1] > number; --at) {
        numbers[at] = numbers[at - 1];
    }
    numbers[at] = number;
}

// Calls `visit` with the name of each entry of the folder at `path`.  The
// folder is listed with getdents64 into a buffer on the stack: opendir()
// would allocate, and setting up the C library's heap would cost a run as
// much again as the readout.
template <typename Visit>
const char *list_folder(const char *path, Visit visit) {
    int folder = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return strerror(errno);
    }
    // struct linux_dirent64: the record's length at byte 16, its
    // null-terminated name from byte 19.
    constexpr size_t length_at = 16;
    constexpr size_t name_at = 19;
    alignas(8) char records[2048];
    long got = 0;
    while ((got = syscall(SYS_getdents64, folder, records, sizeof records)) > 0) {
        for (long at = 0; at < got;) {
            unsigned short length = 0;
            memcpy(&length, records + at + length_at, sizeof length);
            visit(records + at + name_at);
            at += length;
        }
    }
    int listing_error = errno;
    close(folder);
    return got < 0 ? strerror(listing_error) : nullptr;
}

// Finds the one entry of lookup_folder that is this build's sensor and
// writes its file's path to `path`.  No match, or more than one, is a
// failure that names what was found: a guess could show another sensor.
const char *find_sensor(char *path, size_t size, char *reason, size_t reason_size) {
    long numbers[lookup_named_max];
    int kept = 0;
    int count = 0;
    char entry_path[PATH_MAX];
    const char *failure = list_folder(lookup_folder, [&](const char *name) {
        long number = entry_number(name, lookup_prefix);
        if (number >= 0 && join_path(entry_path, sizeof entry_path, lookup_folder, name) &&
            entry_matches(entry_path)) {
            keep_lowest(numbers, &kept, number);
            if (++count == 1 && !join_path(path, size, entry_path, lookup_file)) {
                path[0] = '\0';
            }
        }
    });
    if (failure != nullptr) {
        return failure;
    }
    if (count == 0) {
        return lookup_missing;
    }
    if (count > 1) {
        auto used = static_cast<size_t>(snprintf(reason, reason_size, "%s", lookup_several));
        for (int i = 0; i < kept && used < reason_size; ++i) {
            used += static_cast<size_t>(
                snprintf(reason + used, reason_size - used, " %s%ld", lookup_prefix, numbers[i]));
        }
        if (kept < count && used < reason_size) {
            snprintf(reason + used, reason_size - used, " and %d more", count - kept);
        }
        return reason;
    }
    if (path[0] == '\0') {
        return strerror(ENAMETOOLONG);
    }
    return nullptr;
}

#endif

int print_readout(int degrees) {
    // A line that never reached the panel is a failure.  glibc's printf only
    // fills stdout's buffer when stdout is a pipe or a file, and the write,
    // with its error, happens in the flush; musl's printf writes at once and
    // fails itself.  So both are checked here rather than left to exit().
    if (printf("\uF2C9 %d\u00B0C \n", degrees) < 0 || fflush(stdout) == EOF) {
        fprintf(stderr, "zone-temp: write error: %s\n", strerror(errno));
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

} // namespace

int main() {
#ifdef SENSOR_LOOKUP
    char path[PATH_MAX];
    char lookup_reason[320];
    const char *reason = find_sensor(path, sizeof path, lookup_reason, sizeof lookup_reason);
    if (reason != nullptr) {
        fprintf(stderr, "zone-temp: %s: %s\n", SENSOR_NAME, reason);
        return EXIT_FAILURE;
    }
#else
    const char *path = SENSOR_PATH;
    const char *reason = nullptr;
#endif
    sensor_text text{};
    int millidegrees = 0;
    reason = read_sensor_text(path, &text);
    if (reason == nullptr) {
        reason = parse_millidegrees(&text, &millidegrees);
    }
    if (reason != nullptr) {
        fprintf(stderr, "zone-temp: %s: %s\n", path, reason);
        return EXIT_FAILURE;
    }
    // Integer division truncates toward zero: the fraction is dropped, never
    // rounded, and -0.5 °C shows as 0.
    return print_readout(millidegrees / 1000);
}
