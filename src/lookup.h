// SPDX-License-Identifier: MIT
// Finding the file a sensor's lasting name stands for in this boot.  The
// kernel numbers zones, hwmon chips and NVMe controllers anew at a boot, so a
// build names its sensor by what lasts (doc/sensors.md): a path, read as
// written; a device's folder, each `hwmon*` or `nvme*` the one entry there;
// thermal-zone:TYPE; hwmon-chip:NAME/tempN_input.  A chip's input ends in
// `=LABEL` where it had a label, and a run reads it only where tempN_label
// still says so: a Super I/O chip's firmware can move a source to another
// input.  None, or more than one, fails, naming what was found.  Nothing is
// allocated: folders are listed with getdents64 into the stack, and their
// attributes opened relative to them, so that no path is walked twice.
#pragma once

#include "reading.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

struct sensor_name {
    const char *name; // whole: the form, and =LABEL where it has one
    const char *root; // the folder that stands for /: "" but for fixtures
};

enum class sensor_kind { file, device, zone_type, chip_name };

constexpr char default_sensor[] = "/sys/class/thermal/thermal_zone7/temp";
constexpr char zone_prefix[] = "thermal-zone:";
constexpr char chip_prefix[] = "hwmon-chip:";

// The length of `text` up to `stop`, or to its end.
constexpr size_t span(const char *text, char stop = '\0') {
    size_t length = 0;
    while (text[length] != '\0' && text[length] != stop) {
        ++length;
    }
    return length;
}

constexpr bool has_prefix(const char *text, const char *prefix) {
    while (*prefix != '\0' && *text == *prefix) {
        ++text;
        ++prefix;
    }
    return *prefix == '\0';
}

// Where the form ends and its =LABEL begins: after the first "_input=".
constexpr size_t form_length(const char *name) {
    size_t at = 0;
    while (name[at] != '\0' && !has_prefix(name + at, "_input=")) {
        ++at;
    }
    return name[at] == '\0' ? at : at + 6;
}

constexpr const char *label_of(const char *name) {
    const char *end = name + form_length(name);
    return *end == '=' ? end + 1 : end;
}

constexpr sensor_kind kind_of(const char *name) {
    if (has_prefix(name, zone_prefix)) {
        return sensor_kind::zone_type;
    }
    if (has_prefix(name, chip_prefix)) {
        return sensor_kind::chip_name;
    }
    return span(name, '*') < form_length(name) ? sensor_kind::device : sensor_kind::file;
}

// Whether the `length` bytes at `text` are PREFIX and decimal digits.
constexpr bool is_numbered_entry(const char *text, size_t length, const char *prefix) {
    const size_t digits_at = span(prefix);
    bool digits = length > digits_at && has_prefix(text, prefix);
    for (size_t at = digits_at; digits && at < length; ++at) {
        digits = text[at] >= '0' && text[at] <= '9';
    }
    return digits;
}

// Whether a path under /sys holds a number the kernel hands out anew at a
// boot (a class entry, a virtual device, a chip's, zone's or controller's
// number), or is spelled so that only resolving it tells ("//", ".", ".."):
// configure builds such a path by the lasting name of where it leads, and a
// cross build, which cannot resolve it, refuses it.
constexpr bool is_numbered_path(const char *path) {
    if (has_prefix(path, "/sys/class/") || has_prefix(path, "/sys/bus/") ||
        has_prefix(path, "/sys/devices/virtual/")) {
        return true;
    }
    for (const char *at = path + 4; has_prefix(path, "/sys/") && *at == '/';
         at += span(at + 1, '/') + 1) {
        const char *name = at + 1;
        const size_t length = span(name, '/');
        const bool dots =
            (length == 1 || length == 2) && has_prefix(name, length == 1 ? "." : "..");
        if (length == 0 || dots || is_numbered_entry(name, length, "hwmon") ||
            is_numbered_entry(name, length, "nvme") ||
            is_numbered_entry(name, length, "thermal_zone")) {
            return true;
        }
    }
    return false;
}

// Why a name cannot be built, or nullptr: configure refuses it in these
// words, and the compiler stops a cross build, which configure cannot check.
constexpr const char *form_problem(const char *name) {
    const sensor_kind kind = kind_of(name);
    const size_t end = form_length(name);
    if (name[end] == '=' && (kind == sensor_kind::file || kind == sensor_kind::zone_type)) {
        return "only a chip's input, named by a device's folder or hwmon-chip:, has a =LABEL";
    }
    if (name[end] == '=' && name[end + 1] == '\0') {
        return "its =LABEL is empty";
    }
    if (kind == sensor_kind::zone_type) {
        return name[span(zone_prefix)] == '\0' ? "it names no zone type" : nullptr;
    }
    if (kind == sensor_kind::chip_name) {
        const char *chip = name + span(chip_prefix);
        const char *input = chip + span(chip, '/');
        const size_t length = name + end - input;
        return input == chip || length < 12 || !is_numbered_entry(input + 1, length - 7, "temp") ||
                       !has_prefix(input + length - 6, "_input")
                   ? "it is not of the form hwmon-chip:NAME/tempN_input"
                   : nullptr;
    }
    if (kind == sensor_kind::file) {
        return name[0] == '/' ? nullptr : "it is neither an absolute path nor a lasting form";
    }
    if (!has_prefix(name, "/sys/devices/") || has_prefix(name, "/sys/devices/virtual/")) {
        return "a `*` stands only for a number in a device's folder under /sys/devices";
    }
    for (size_t at = 0; at < end; ++at) {
        if (name[at] == '*' &&
            ((name[at + 1] != '/' && at + 1 != end) ||
             !(has_prefix(name + at - 6, "/hwmon*") || has_prefix(name + at - 5, "/nvme*")))) {
            return "a `*` stands only for a chip's number, hwmon*, or an NVMe drive's, nvme*, "
                   "as in /sys/devices/platform/coretemp.0/hwmon/hwmon*/temp1_input";
        }
    }
    return nullptr;
}

// How many sensors answer to a name.
enum class answer { none, one, several };

struct lookup_result {
    answer found;
    const char *reason; // why not one, or nullptr
};

// Appends `length` bytes of `text` to the string in `path` (PATH_MAX bytes).
inline bool append_text(char *path, const char *text, size_t length) {
    const size_t used = strlen(path);
    if (used + length >= PATH_MAX) {
        return false;
    }
    memcpy(path + used, text, length);
    path[used + length] = '\0';
    return true;
}

// Whether the attribute at `path`, relative to `folder` (or AT_FDCWD),
// holds exactly `want` and a line feed.  Such an attribute is at most 255
// bytes and a line feed: configure refuses to build for a longer one.
inline bool attribute_is(int folder, const char *path, const char *want) {
    const int file = openat(folder, path, O_RDONLY);
    if (file < 0) {
        return false;
    }
    char bytes[256];
    const ssize_t got = read(file, bytes, sizeof bytes);
    close(file);
    const size_t length = strlen(want);
    return got == static_cast<ssize_t>(length + 1) && memcmp(bytes, want, length) == 0 &&
           bytes[length] == '\n';
}

// Calls `visit(folder, name)` for each entry of the folder at `path`.
template <typename Visit>
const char *list_folder(const char *path, Visit visit) {
    const int folder = open(path, O_RDONLY | O_DIRECTORY);
    if (folder < 0) {
        return strerror(errno);
    }
    // struct linux_dirent64: the record's length at byte 16, its name from
    // byte 19; a record is at most 280 bytes.
    alignas(8) char records[2048];
    long got = 0;
    while ((got = syscall(SYS_getdents64, folder, records, sizeof records)) > 0) {
        for (long at = 0; at < got;) {
            unsigned short length = 0;
            memcpy(&length, records + at + 16, sizeof length);
            visit(folder, records + at + 19);
            at += length;
        }
        // sysfs fills the buffer while the next record fits: room left for
        // the longest means the folder has no more, and saves a call.
        if (got + 280 <= static_cast<long>(sizeof records)) {
            break;
        }
    }
    const int listing_error = errno;
    close(folder);
    return got < 0 ? strerror(listing_error) : nullptr;
}

// The matches of a lookup: their count, and the lowest numbers, in order,
// as many as a message names.
struct lookup_matches {
    long numbers[8];
    int kept;
    int count;
    char first[256]; // "/" and the first match's name
};

inline void count_match(lookup_matches *matches, long number, const char *name) {
    if (++matches->count == 1) {
        matches->first[0] = '/';
        memcpy(matches->first + 1, name, strlen(name) + 1);
    }
    int at = matches->kept;
    if (at < 8) {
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

// Appends to `path` the one entry PREFIXN of its folder for which
// `matches(folder, name)` holds.  WHAT and WHERE name such an entry in a
// failure, worded in `why`: "no hwmon chip in its device's folder", "more
// than one ...: hwmon1 hwmon4".
template <typename Matches>
lookup_result find_entry(char *path, const char *prefix, Matches matches, const char *what,
                         const char *where, char *why, size_t why_size) {
    const size_t digits_at = strlen(prefix);
    lookup_matches found{};
    const char *failure = list_folder(path, [&](int folder, const char *name) {
        const size_t length = strlen(name);
        if (length <= digits_at + 8 && is_numbered_entry(name, length, prefix) &&
            matches(folder, name)) {
            count_match(&found, strtol(name + digits_at, nullptr, 10), name);
        }
    });
    if (failure != nullptr || found.count == 1) {
        return failure != nullptr ? lookup_result{answer::none, failure}
               : append_text(path, found.first, strlen(found.first))
                   ? lookup_result{answer::one, nullptr}
                   : lookup_result{answer::none, strerror(ENAMETOOLONG)};
    }
    auto used = static_cast<size_t>(snprintf(why, why_size, "%s %s%s%s",
                                             found.count == 0 ? "no" : "more than one", what, where,
                                             found.count == 0 ? "" : ":"));
    for (int i = 0; i < found.kept && used < why_size; ++i) {
        used += static_cast<size_t>(
            snprintf(why + used, why_size - used, " %s%ld", prefix, found.numbers[i]));
    }
    if (found.kept < found.count && used < why_size) {
        snprintf(why + used, why_size - used, " and %d more", found.count - found.kept);
    }
    return {found.count == 0 ? answer::none : answer::several, why};
}

// Whether the entry `name` of `folder` holds the attribute `file` with
// exactly `want`.
inline bool entry_attribute_is(int folder, const char *name, const char *file, const char *want) {
    char relative[256 + 256];
    const size_t name_length = strlen(name);
    const size_t file_length = strlen(file);
    if (name_length + 1 + file_length >= sizeof relative) {
        return false;
    }
    memcpy(relative, name, name_length);
    relative[name_length] = '/';
    memcpy(relative + name_length + 1, file, file_length + 1);
    return attribute_is(folder, relative, want);
}

// The one thermal zone of the form's type, or hwmon chip of its name (and
// label), in the class folder: its file's path appended to `path`.
inline lookup_result find_in_class(const char *name, char *path, char *why, size_t why_size) {
    const bool zone = kind_of(name) == sensor_kind::zone_type;
    const char *want = name + span(zone ? zone_prefix : chip_prefix);
    const char *label = label_of(name);
    const char *file = zone ? "/temp" : want + span(want, '/');
    const size_t file_length = zone ? 5 : name + form_length(name) - file;
    char chip[256] = "";
    char label_file[256] = "";
    if (!zone && (file - want > 255 || file_length > 250)) {
        return {answer::none, strerror(ENAMETOOLONG)};
    }
    if (!zone) {
        memcpy(chip, want, static_cast<size_t>(file - want));
        // tempN_label, beside tempN_input.
        snprintf(label_file, sizeof label_file, "%.*s_label", static_cast<int>(file_length - 7),
                 file + 1);
    }
    if (!append_text(path, zone ? "/sys/class/thermal" : "/sys/class/hwmon", zone ? 18 : 16)) {
        return {answer::none, strerror(ENAMETOOLONG)};
    }
    const lookup_result result =
        zone ? find_entry(
                   path, "thermal_zone",
                   [&](int folder, const char *entry) {
                       return entry_attribute_is(folder, entry, "type", want);
                   },
                   "thermal zone of this type", "", why, why_size)
             : find_entry(
                   path, "hwmon",
                   [&](int folder, const char *entry) {
                       return entry_attribute_is(folder, entry, "name", chip) &&
                              (*label == '\0' ||
                               entry_attribute_is(folder, entry, label_file, label));
                   },
                   *label == '\0' ? "hwmon chip of this name"
                                  : "hwmon chip of this name with this label",
                   "", why, why_size);
    if (result.found != answer::one || append_text(path, file, file_length)) {
        return result;
    }
    return {answer::none, strerror(ENAMETOOLONG)};
}

// The path a device's form stands for: each `PREFIX*` of it replaced by the
// one entry PREFIXN in the folder before it; and its input's label checked.
inline lookup_result find_in_device(const char *name, char *path, char *why, size_t why_size) {
    const char *end = name + form_length(name);
    for (const char *at = name; at < end;) {
        const char *star = at + span(at, '*');
        if (star >= end) {
            if (!append_text(path, at, static_cast<size_t>(end - at))) {
                return {answer::none, strerror(ENAMETOOLONG)};
            }
            break;
        }
        // hwmon* or nvme*, a whole name after a slash, as form_problem checks.
        const bool chip = has_prefix(star - 5, "hwmon");
        const char *prefix = chip ? "hwmon" : "nvme";
        if (!append_text(path, at, static_cast<size_t>(star - strlen(prefix) - 1 - at))) {
            return {answer::none, strerror(ENAMETOOLONG)};
        }
        // "in its device's hwmon folder", where the kernel puts a chip of a
        // device that is not a class device itself.
        const bool glue = strcmp(strrchr(path, '/') + 1, prefix) == 0;
        const lookup_result result = find_entry(
            path, prefix, [](int, const char *) { return true; },
            chip ? "hwmon chip" : "NVMe controller",
            !glue  ? " in its device's folder"
            : chip ? " in its device's hwmon folder"
                   : " in its device's nvme folder",
            why, why_size);
        if (result.found != answer::one) {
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
    const bool same = attribute_is(AT_FDCWD, path, label);
    memcpy(suffix, "_input", 6);
    if (same) {
        return {answer::one, nullptr};
    }
    snprintf(why, why_size, "its input's label is not the one it was built for");
    return {answer::none, why};
}

// Writes the path of the file the sensor stands for now to `path`
// (PATH_MAX bytes), and says how many answer to its name; a reason of its
// own is worded in `why`.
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
        return find_in_device(sensor.name, path, why, why_size);
    case sensor_kind::zone_type:
    case sensor_kind::chip_name:
        break;
    }
    return find_in_class(sensor.name, path, why, why_size);
}
