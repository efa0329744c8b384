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
//                               NAME.
//
// A name that reads a chip's input ends in `=LABEL` where the input has a
// label, and the run reads it only where tempN_label still says LABEL: a
// Super I/O chip's firmware can move a source to another input.  No match,
// or more than one, is a failure that names what was found: a guess could
// show another sensor.  The lookup allocates nothing: each folder is listed
// with getdents64 into a buffer on the stack, and each attribute is opened
// relative to its folder and read with one read.
#pragma once

#include "reading.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

// The sensor a build reads: its whole name, and the folder that stands for
// / (empty but on the tests' fixture machines).
struct sensor_name {
    const char *name;
    const char *root;
};

enum class sensor_kind { file, device, zone_type, chip_name };

constexpr char default_sensor[] = "/sys/class/thermal/thermal_zone7/temp";
constexpr char zone_form_prefix[] = "thermal-zone:";
constexpr char chip_form_prefix[] = "hwmon-chip:";
constexpr char label_separator[] = "_input=";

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

constexpr bool same_text(const char *a, const char *b) {
    return has_prefix(a, b) && text_length(a) == text_length(b);
}

// Where the form ends and its `=LABEL`, if any, begins: after the first
// "_input" followed by "=".
constexpr size_t form_length(const char *name) {
    size_t at = 0;
    for (; name[at] != '\0'; ++at) {
        if (has_prefix(name + at, label_separator)) {
            return at + 6;
        }
    }
    return at;
}

constexpr const char *label_of(const char *name) {
    const size_t length = form_length(name);
    return name[length] == '=' ? name + length + 1 : name + length;
}

constexpr sensor_kind kind_of(const char *name) {
    if (has_prefix(name, zone_form_prefix)) {
        return sensor_kind::zone_type;
    }
    if (has_prefix(name, chip_form_prefix)) {
        return sensor_kind::chip_name;
    }
    for (size_t at = 0; at < form_length(name); ++at) {
        if (name[at] == '*') {
            return sensor_kind::device;
        }
    }
    return sensor_kind::file;
}

// Where a chip form's NAME ends: at the slash before tempN_input.
constexpr size_t chip_name_length(const char *name) {
    const char *chip = name + text_length(chip_form_prefix);
    size_t length = 0;
    while (chip[length] != '\0' && chip[length] != '/') {
        ++length;
    }
    return length;
}

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the `length` bytes at `text` are PREFIX and decimal digits.
constexpr bool is_numbered_entry(const char *text, size_t length, const char *prefix) {
    const size_t prefix_length = text_length(prefix);
    if (length <= prefix_length || !has_prefix(text, prefix)) {
        return false;
    }
    for (size_t at = prefix_length; at < length; ++at) {
        if (!is_digit(text[at])) {
            return false;
        }
    }
    return true;
}

// Whether a path under /sys holds a number the kernel hands out anew at a
// boot (a class entry, a virtual device, a chip's, zone's or controller's
// number), or is spelled so that only resolving it could tell ("//", ".",
// ".."): configure builds such a path by the lasting name of where it leads,
// and a cross build, which cannot resolve it, refuses it.
constexpr bool is_numbered_path(const char *path) {
    if (!has_prefix(path, "/sys/")) {
        return false;
    }
    if (has_prefix(path, "/sys/class/") || has_prefix(path, "/sys/bus/") ||
        has_prefix(path, "/sys/devices/virtual/")) {
        return true;
    }
    for (const char *at = path + 4; *at == '/';) {
        const char *name = at + 1;
        size_t length = 0;
        while (name[length] != '\0' && name[length] != '/') {
            ++length;
        }
        const bool dots = name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.'));
        if (length == 0 || dots || is_numbered_entry(name, length, "hwmon") ||
            is_numbered_entry(name, length, "nvme") ||
            is_numbered_entry(name, length, "thermal_zone")) {
            return true;
        }
        at = name + length;
    }
    return false;
}

// Why a name cannot be built, or nullptr: configure refuses it in these
// words, and the build stops on it too, for a cross build configure could
// not check.
constexpr const char *form_problem(const char *name) {
    const sensor_kind kind = kind_of(name);
    const bool labelled = name[form_length(name)] == '=';
    if (labelled && (kind == sensor_kind::file || kind == sensor_kind::zone_type)) {
        return "only a chip's input, named by a device's folder or hwmon-chip:, has a =LABEL";
    }
    if (labelled && *label_of(name) == '\0') {
        return "its =LABEL is empty";
    }
    switch (kind) {
    case sensor_kind::zone_type:
        return name[text_length(zone_form_prefix)] == '\0' ? "it names no zone type" : nullptr;
    case sensor_kind::chip_name: {
        const char *input = name + text_length(chip_form_prefix) + chip_name_length(name);
        const size_t length = name + form_length(name) - input;
        return chip_name_length(name) == 0 || length < 12 || !has_prefix(input, "/temp") ||
                       !is_numbered_entry(input + 1, length - 7, "temp") ||
                       !has_prefix(input + length - 6, "_input")
                   ? "it is not of the form hwmon-chip:NAME/tempN_input"
                   : nullptr;
    }
    case sensor_kind::device:
        if (!has_prefix(name, "/sys/devices/") || has_prefix(name, "/sys/devices/virtual/")) {
            return "a `*` stands only for a number in a device's folder under /sys/devices";
        }
        for (size_t at = 0; at < form_length(name); ++at) {
            if (name[at] == '*' &&
                ((name[at + 1] != '/' && at + 1 != form_length(name)) ||
                 !(has_prefix(name + at - 6, "/hwmon*") || has_prefix(name + at - 5, "/nvme*")))) {
                return "a `*` stands only for a chip's number, hwmon*, or an NVMe drive's, nvme*, "
                       "as in /sys/devices/platform/coretemp.0/hwmon/hwmon*/temp1_input";
            }
        }
        return nullptr;
    case sensor_kind::file:
        break;
    }
    return name[0] == '/' ? nullptr : "it is neither an absolute path nor a lasting form";
}

// How many sensors answer to a name: none, one, or more than one, the
// count of a lookup that is not one (`several` means two or more).
enum class answer { none, one, several };

struct lookup_result {
    answer found;
    const char *reason; // why not one: a system error, or words in `why`
};

// Appends `length` bytes of `text` to the string in `path`, which has room
// for PATH_MAX bytes; false where they do not fit.
inline bool append_text(char *path, const char *text, size_t length) {
    size_t used = strlen(path);
    if (used + length >= PATH_MAX) {
        return false;
    }
    memcpy(path + used, text, length);
    path[used + length] = '\0';
    return true;
}

// Whether the attribute at `path`, relative to the folder `folder` (or
// AT_FDCWD), holds exactly `want` and a line feed.  Such an attribute is at
// most 255 bytes and a line feed: configure refuses to build for a longer
// one.
inline bool attribute_is(int folder, const char *path, const char *want, size_t want_length) {
    int file = openat(folder, path, O_RDONLY);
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
    if (!is_numbered_entry(entry, strlen(entry), prefix) || strlen(entry) > prefix_length + 8) {
        return -1;
    }
    return strtol(entry + prefix_length, nullptr, 10);
}

// Calls `visit(folder's descriptor, name)` for each entry of the folder at
// `path`.
template <typename Visit>
const char *list_folder(const char *path, Visit visit) {
    int folder = open(path, O_RDONLY | O_DIRECTORY);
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
            visit(folder, records + at + name_at);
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

// Finds the one entry PREFIXN of the folder at `path` for which
// `matches(folder's descriptor, entry's name)` holds, and appends it to
// `path`.  WHAT and WHERE name such an entry in a failure: "hwmon chip",
// " in its device's folder".
template <typename Matches>
lookup_result find_entry(char *path, const char *prefix, Matches matches, const char *what,
                         const char *where, char *why, size_t why_size) {
    const size_t prefix_length = strlen(prefix);
    lookup_matches found{};
    char first[256] = "/";
    const char *failure = list_folder(path, [&](int folder, const char *name) {
        long number = entry_number(name, prefix, prefix_length);
        if (number >= 0 && matches(folder, name)) {
            count_match(&found, number);
            if (found.count == 1) {
                memcpy(first + 1, name, strlen(name) + 1);
            }
        }
    });
    if (failure != nullptr) {
        return {answer::none, failure};
    }
    if (found.count == 0) {
        snprintf(why, why_size, "no %s%s", what, where);
        return {answer::none, why};
    }
    if (found.count > 1) {
        return {answer::several, several_matches(found, what, where, prefix, why, why_size)};
    }
    return {answer::one,
            append_text(path, first, strlen(first)) ? nullptr : strerror(ENAMETOOLONG)};
}

// Whether the entry `name` of `folder` holds the attribute `file` (made of
// `length` bytes) with exactly `want`.
inline bool entry_attribute_is(int folder, const char *name, const char *file, size_t length,
                               const char *want) {
    char relative[256 + 1 + 256];
    const size_t name_length = strlen(name);
    if (length > 256) {
        return false;
    }
    memcpy(relative, name, name_length);
    relative[name_length] = '/';
    memcpy(relative + name_length + 1, file, length);
    relative[name_length + 1 + length] = '\0';
    return attribute_is(folder, relative, want, strlen(want));
}

// tempN_label, beside tempN_input: the input's name with "_label" for "_input".
inline bool label_file(const char *input, size_t length, char *label) {
    if (length < 6 || length > 250) {
        return false;
    }
    memcpy(label, input, length - 6);
    memcpy(label + length - 6, "_label", 7);
    return true;
}

// The one thermal zone of the form's type, or hwmon chip of its name (and
// label), in the class folder under the root; its file's path in `path`.
inline lookup_result find_in_class(const sensor_name &sensor, char *path, char *why,
                                   size_t why_size) {
    const char *name = sensor.name;
    const bool zone = kind_of(name) == sensor_kind::zone_type;
    const char *want = name + text_length(zone ? zone_form_prefix : chip_form_prefix);
    const char *label = label_of(name);
    const size_t want_length = zone ? strlen(want) : chip_name_length(name);
    const char *file = zone ? "/temp" : want + want_length;
    const size_t file_length = zone ? 5 : form_length(name) - (file - name);
    char chip[256];
    char label_name[256];
    if (want_length > 255 ||
        !append_text(path, zone ? "/sys/class/thermal" : "/sys/class/hwmon", zone ? 18 : 16)) {
        return {answer::none, strerror(ENAMETOOLONG)};
    }
    lookup_result result{};
    if (zone) {
        result = find_entry(
            path, "thermal_zone",
            [&](int folder, const char *entry) {
                return entry_attribute_is(folder, entry, "type", 4, want);
            },
            "thermal zone of this type", "", why, why_size);
    } else {
        memcpy(chip, want, want_length);
        chip[want_length] = '\0';
        const bool labelled = *label != '\0' && label_file(file + 1, file_length - 1, label_name);
        result = find_entry(
            path, "hwmon",
            [&](int folder, const char *entry) {
                return entry_attribute_is(folder, entry, "name", 4, chip) &&
                       (!labelled ||
                        entry_attribute_is(folder, entry, label_name, strlen(label_name), label));
            },
            labelled ? "hwmon chip of this name with this label" : "hwmon chip of this name", "",
            why, why_size);
    }
    if (result.found != answer::one || result.reason != nullptr) {
        return result;
    }
    return append_text(path, file, file_length)
               ? result
               : lookup_result{answer::none, strerror(ENAMETOOLONG)};
}

// The path a device's form stands for: each `PREFIX*` of it replaced by the
// one entry PREFIXN in the folder before it, and the input's label checked.
inline lookup_result find_in_device(const sensor_name &sensor, char *path, char *why,
                                    size_t why_size) {
    const char *name = sensor.name;
    const char *end = name + form_length(name);
    for (const char *at = name; at < end;) {
        const char *star = at;
        while (star < end && *star != '*') {
            ++star;
        }
        if (star == end) {
            if (!append_text(path, at, static_cast<size_t>(end - at))) {
                return {answer::none, strerror(ENAMETOOLONG)};
            }
            break;
        }
        // hwmon* or nvme*, a whole name after a slash, as configure and the
        // compiler check.
        const bool chip = has_prefix(star - 5, "hwmon");
        const char *prefix = chip ? "hwmon" : "nvme";
        if (!append_text(path, at, static_cast<size_t>(star - strlen(prefix) - 1 - at))) {
            return {answer::none, strerror(ENAMETOOLONG)};
        }
        // "in its device's hwmon folder", where the kernel puts a chip of a
        // device that is not a class device itself.
        const char *folder_name = strrchr(path, '/');
        const bool glue = folder_name != nullptr && strcmp(folder_name + 1, prefix) == 0;
        const char *where = !glue  ? " in its device's folder"
                            : chip ? " in its device's hwmon folder"
                                   : " in its device's nvme folder";
        lookup_result result = find_entry(
            path, prefix, [](int, const char *) { return true; },
            chip ? "hwmon chip" : "NVMe controller", where, why, why_size);
        if (result.found != answer::one || result.reason != nullptr) {
            return result;
        }
        at = star + 1;
    }
    const char *label = label_of(name);
    if (*label == '\0') {
        return {answer::one, nullptr};
    }
    // tempN_label beside tempN_input: the same length, so spelled in place.
    char *suffix = path + strlen(path) - 6;
    memcpy(suffix, "_label", 6);
    const bool same = attribute_is(AT_FDCWD, path, label, strlen(label));
    memcpy(suffix, "_input", 6);
    if (!same) {
        snprintf(why, why_size, "its input's label is not the one it was built for");
        return {answer::none, why};
    }
    return {answer::one, nullptr};
}

// Writes the path of the file the sensor stands for now to `path`
// (PATH_MAX bytes), and says how many answer to its name; a reason other
// than a system error is worded in `why`.
inline lookup_result locate_sensor(const sensor_name &sensor, char *path, char *why,
                                   size_t why_size) {
    path[0] = '\0';
    if (!append_text(path, sensor.root, strlen(sensor.root))) {
        return {answer::none, strerror(ENAMETOOLONG)};
    }
    switch (kind_of(sensor.name)) {
    case sensor_kind::file:
        return append_text(path, sensor.name, strlen(sensor.name))
                   ? lookup_result{answer::one, nullptr}
                   : lookup_result{answer::none, strerror(ENAMETOOLONG)};
    case sensor_kind::device:
        return find_in_device(sensor, path, why, why_size);
    case sensor_kind::zone_type:
    case sensor_kind::chip_name:
        break;
    }
    return find_in_class(sensor, path, why, why_size);
}
