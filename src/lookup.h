// SPDX-License-Identifier: MIT
// Finding the file a sensor's lasting name stands for in this boot.  The
// kernel numbers thermal zones, hwmon chips and NVMe controllers in the
// order their drivers register, which can change at any boot, so a build
// names its sensor by what lasts:
//
//   /sys/...                    a file, read as written (the default,
//                               thermal zone 7, is one);
//   /sys/devices/.../hwmon*/... a device's folder, where each `PREFIX*`
//                               stands for the one entry PREFIXN there;
//   thermal-zone:TYPE           the one thermal zone whose type is TYPE;
//   hwmon-chip:NAME/tempN_input the tempN_input of the one hwmon chip named
//                               NAME (whose tempN_label holds the label
//                               configure saw, where it saw one).
//
// No match, or more than one, is a failure that names what was found: a
// guess could show another sensor.  The lookup allocates nothing: each
// folder is listed with getdents64 into a buffer on the stack, and each
// type, name or label is read with an open, one read and a close.  opendir()
// and fopen() would set up the C library's heap and cost a run as much again
// as the readout.
#pragma once

#include "reading.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

// The sensor a build reads: its lasting name, the label configure saw on a
// chip's input (or ""), and the folder that stands for / (empty but on the
// tests' fixture machines).
struct sensor_name {
    const char *form;
    const char *label;
    const char *root;
};

enum class sensor_kind { file, device, zone_type, chip_name };

constexpr char zone_form_prefix[] = "thermal-zone:";
constexpr char chip_form_prefix[] = "hwmon-chip:";

constexpr size_t text_length(const char *text) {
    size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

constexpr bool has_prefix(const char *text, const char *prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text != *prefix) {
            return false;
        }
    }
    return true;
}

constexpr sensor_kind kind_of(const char *form) {
    if (has_prefix(form, zone_form_prefix)) {
        return sensor_kind::zone_type;
    }
    if (has_prefix(form, chip_form_prefix)) {
        return sensor_kind::chip_name;
    }
    for (const char *at = form; *at != '\0'; ++at) {
        if (*at == '*') {
            return sensor_kind::device;
        }
    }
    return sensor_kind::file;
}

// Where a chip form's NAME ends: at the slash before tempN_input.
constexpr size_t chip_name_length(const char *form) {
    const char *name = form + text_length(chip_form_prefix);
    size_t length = 0;
    while (name[length] != '\0' && name[length] != '/') {
        ++length;
    }
    return length;
}

// Why a form cannot be built, or nullptr: configure refuses it in these
// words, and the build stops on it too, for a cross build configure could
// not check.
constexpr const char *form_problem(const char *form) {
    switch (kind_of(form)) {
    case sensor_kind::zone_type:
        return form[text_length(zone_form_prefix)] == '\0' ? "it names no zone type" : nullptr;
    case sensor_kind::chip_name: {
        const char *input = form + text_length(chip_form_prefix) + chip_name_length(form);
        size_t digits = 0;
        if (chip_name_length(form) > 0 && has_prefix(input, "/temp")) {
            while (input[5 + digits] >= '0' && input[5 + digits] <= '9') {
                ++digits;
            }
        }
        return digits == 0 || !has_prefix(input + 5 + digits, "_input") ||
                       input[11 + digits] != '\0'
                   ? "it is not of the form hwmon-chip:NAME/tempN_input"
                   : nullptr;
    }
    case sensor_kind::device:
        if (!has_prefix(form, "/sys/devices/") || has_prefix(form, "/sys/devices/virtual/")) {
            return "a `*` stands only for a number in a device's folder under /sys/devices";
        }
        for (const char *at = form; *at != '\0'; ++at) {
            if (*at == '*' && ((at[1] != '/' && at[1] != '\0') ||
                               !(has_prefix(at - 6, "/hwmon*") || has_prefix(at - 5, "/nvme*")))) {
                return "a `*` stands only for a chip's number, hwmon*, or an NVMe drive's, nvme*, "
                       "as in /sys/devices/platform/coretemp.0/hwmon/hwmon*/temp1_input";
            }
        }
        return nullptr;
    case sensor_kind::file:
        break;
    }
    return form[0] == '/' ? nullptr : "it is neither an absolute path nor a lasting form";
}

// Appends `length` bytes of `text` to the string in `path`, which has room
// for `size` bytes; false where they do not fit.
inline bool append_text(char *path, size_t size, const char *text, size_t length) {
    size_t used = strlen(path);
    if (used + length >= size) {
        return false;
    }
    memcpy(path + used, text, length);
    path[used + length] = '\0';
    return true;
}

inline bool append_name(char *path, size_t size, const char *name, size_t length) {
    return append_text(path, size, "/", 1) && append_text(path, size, name, length);
}

// Whether the attribute at `path` holds exactly `want` and a line feed.
// Such an attribute is at most 255 bytes and a line feed: configure refuses
// to build for a longer one.
inline bool attribute_is(const char *path, const char *want, size_t want_length) {
    int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    char bytes[256];
    ssize_t got = read(file, bytes, sizeof bytes);
    close(file);
    return got == static_cast<ssize_t>(want_length + 1) && memcmp(bytes, want, want_length) == 0 &&
           bytes[want_length] == '\n';
}

// The number N of an entry named PREFIX followed by decimal digits, or -1.
inline long entry_number(const char *entry, const char *prefix, size_t prefix_length) {
    if (strncmp(entry, prefix, prefix_length) != 0 || entry[prefix_length] == '\0') {
        return -1;
    }
    long number = 0;
    for (const char *digit = entry + prefix_length; *digit != '\0'; ++digit) {
        if (isdigit(static_cast<unsigned char>(*digit)) == 0 || number > 99999999) {
            return -1;
        }
        number = number * 10 + (*digit - '0');
    }
    return number;
}

// Calls `visit` with the name of each entry of the folder at `path`.
template <typename Visit>
const char *list_folder(const char *path, Visit visit) {
    int folder = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return strerror(errno);
    }
    // struct linux_dirent64: the record's length at byte 16, its
    // null-terminated name from byte 19; a record is at most 280 bytes.
    constexpr size_t length_at = 16;
    constexpr size_t name_at = 19;
    constexpr long record_max = 280;
    alignas(8) char records[2048];
    long got = 0;
    while ((got = syscall(SYS_getdents64, folder, records, sizeof records)) > 0) {
        for (long at = 0; at < got;) {
            unsigned short length = 0;
            memcpy(&length, records + at + length_at, sizeof length);
            visit(records + at + name_at);
            at += length;
        }
        // sysfs fills the buffer while the next record fits: room left for
        // the longest means the folder has no more, and saves a call.
        if (got + record_max <= static_cast<long>(sizeof records)) {
            break;
        }
    }
    int listing_error = errno;
    close(folder);
    return got < 0 ? strerror(listing_error) : nullptr;
}

// Room for the matches a message can name; more are counted, not named.
constexpr int lookup_named_max = 8;

struct lookup_matches {
    long numbers[lookup_named_max];
    int kept;
    int count;
};

// Counts a match, keeping the lowest numbers seen, in order.
inline void count_match(lookup_matches *matches, long number) {
    ++matches->count;
    int at = matches->kept;
    if (at < lookup_named_max) {
        ++matches->kept;
    } else if (matches->numbers[at - 1] > number) {
        --at; // the highest gives way
    } else {
        return;
    }
    for (; at > 0 && matches->numbers[at - 1] > number; --at) {
        matches->numbers[at] = matches->numbers[at - 1];
    }
    matches->numbers[at] = number;
}

// "more than one WHAT WHERE: PREFIXN PREFIXM ... and K more", in `why`.
inline const char *several_matches(const lookup_matches &matches, const char *what,
                                   const char *where, const char *prefix, char *why,
                                   size_t why_size) {
    auto used = static_cast<size_t>(snprintf(why, why_size, "more than one %s%s:", what, where));
    for (int i = 0; i < matches.kept && used < why_size; ++i) {
        used += static_cast<size_t>(
            snprintf(why + used, why_size - used, " %s%ld", prefix, matches.numbers[i]));
    }
    if (matches.kept < matches.count && used < why_size) {
        snprintf(why + used, why_size - used, " and %d more", matches.count - matches.kept);
    }
    return why;
}

// Finds the one entry PREFIXN of `folder` for which `matches(entry's path)`
// holds, and writes its path to `path` (PATH_MAX bytes).  WHAT and WHERE
// name such an entry in a failure: "hwmon chip", " in its device's folder".
template <typename Matches>
const char *find_entry(const char *folder, const char *prefix, Matches matches, const char *what,
                       const char *where, char *path, char *why, size_t why_size) {
    size_t folder_length = strlen(folder);
    size_t prefix_length = strlen(prefix);
    lookup_matches found{};
    char entry[PATH_MAX];
    const char *failure = list_folder(folder, [&](const char *name) {
        long number = entry_number(name, prefix, prefix_length);
        entry[0] = '\0';
        if (number < 0 || !append_text(entry, sizeof entry, folder, folder_length) ||
            !append_name(entry, sizeof entry, name, strlen(name))) {
            return;
        }
        // A matcher appends the file it reads; the entry's path ends before it.
        size_t entry_length = strlen(entry);
        if (matches(entry)) {
            count_match(&found, number);
            if (found.count == 1) {
                memcpy(path, entry, entry_length);
                path[entry_length] = '\0';
            }
        }
    });
    if (failure != nullptr) {
        return failure;
    }
    if (found.count == 0) {
        snprintf(why, why_size, "no %s%s", what, where);
        return why;
    }
    if (found.count > 1) {
        return several_matches(found, what, where, prefix, why, why_size);
    }
    return nullptr;
}

// The one thermal zone of the form's type, or hwmon chip of its name (and
// label), in the class folder under the root; its file's path in `path`.
inline const char *find_in_class(const sensor_name &sensor, char *path, char *why,
                                 size_t why_size) {
    const bool zone = kind_of(sensor.form) == sensor_kind::zone_type;
    const char *want = sensor.form + text_length(zone ? zone_form_prefix : chip_form_prefix);
    const size_t want_length = zone ? strlen(want) : chip_name_length(sensor.form);
    const char *file = zone ? "temp" : want + want_length + 1;
    const size_t label_length = strlen(sensor.label);
    char folder[PATH_MAX] = "";
    if (!append_text(folder, sizeof folder, sensor.root, strlen(sensor.root)) ||
        !append_text(folder, sizeof folder, zone ? "/sys/class/thermal" : "/sys/class/hwmon",
                     zone ? 18 : 16)) {
        return strerror(ENAMETOOLONG);
    }
    const char *failure = nullptr;
    if (zone) {
        failure = find_entry(
            folder, "thermal_zone",
            [&](char *entry) {
                return append_name(entry, PATH_MAX, "type", 4) &&
                       attribute_is(entry, want, want_length);
            },
            "thermal zone of this type", "", path, why, why_size);
    } else {
        failure = find_entry(
            folder, "hwmon",
            [&](char *entry) {
                size_t entry_length = strlen(entry);
                if (!append_name(entry, PATH_MAX, "name", 4) ||
                    !attribute_is(entry, want, want_length)) {
                    return false;
                }
                if (label_length == 0) {
                    return true;
                }
                // tempN_input's label is tempN_label, beside it.
                entry[entry_length] = '\0';
                return append_name(entry, PATH_MAX, file, strlen(file) - 6) &&
                       append_text(entry, PATH_MAX, "_label", 6) &&
                       attribute_is(entry, sensor.label, label_length);
            },
            label_length == 0 ? "hwmon chip of this name"
                              : "hwmon chip of this name with this label",
            "", path, why, why_size);
    }
    if (failure != nullptr) {
        return failure;
    }
    return append_name(path, PATH_MAX, file, strlen(file)) ? nullptr : strerror(ENAMETOOLONG);
}

// The path a device's form stands for: each `PREFIX*` of it replaced by the
// one entry PREFIXN in the folder before it.  The text between stars is
// copied whole, since a run pays for every pass over the path.
inline const char *find_in_device(const sensor_name &sensor, char *path, char *why,
                                  size_t why_size) {
    path[0] = '\0';
    if (!append_text(path, PATH_MAX, sensor.root, strlen(sensor.root))) {
        return strerror(ENAMETOOLONG);
    }
    for (const char *at = sensor.form; *at != '\0';) {
        const char *star = strchr(at, '*');
        if (star == nullptr) {
            return append_text(path, PATH_MAX, at, strlen(at)) ? nullptr : strerror(ENAMETOOLONG);
        }
        // hwmon* or nvme*, a whole name after a slash, as configure and the
        // compiler check.
        const bool chip = has_prefix(star - 5, "hwmon");
        const char *prefix = chip ? "hwmon" : "nvme";
        const char *name = star - strlen(prefix);
        if (!append_text(path, PATH_MAX, at, static_cast<size_t>(name - 1 - at))) {
            return strerror(ENAMETOOLONG);
        }
        // "in its device's hwmon folder", where the kernel puts a chip of a
        // device that is not a class device itself.
        const char *folder_name = strrchr(path, '/');
        const bool glue = folder_name != nullptr && strcmp(folder_name + 1, prefix) == 0;
        const char *where = !glue  ? " in its device's folder"
                            : chip ? " in its device's hwmon folder"
                                   : " in its device's nvme folder";
        char found[PATH_MAX];
        const char *failure = find_entry(
            path, prefix, [](const char *) { return true; },
            chip ? "hwmon chip" : "NVMe controller", where, found, why, why_size);
        if (failure != nullptr) {
            return failure;
        }
        memcpy(path, found, strlen(found) + 1);
        at = star + 1;
    }
    return nullptr;
}

// Writes the path of the file the sensor stands for now to `path`
// (PATH_MAX bytes), or returns why there is none, worded in `why` where it
// needs words of its own.
inline const char *locate_sensor(const sensor_name &sensor, char *path, char *why,
                                 size_t why_size) {
    switch (kind_of(sensor.form)) {
    case sensor_kind::file:
        path[0] = '\0';
        return append_text(path, PATH_MAX, sensor.root, strlen(sensor.root)) &&
                       append_text(path, PATH_MAX, sensor.form, strlen(sensor.form))
                   ? nullptr
                   : strerror(ENAMETOOLONG);
    case sensor_kind::device:
        return find_in_device(sensor, path, why, why_size);
    case sensor_kind::zone_type:
    case sensor_kind::chip_name:
        break;
    }
    return find_in_class(sensor, path, why, why_size);
}
