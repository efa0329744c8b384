// SPDX-License-Identifier: MIT
// Finding the file a sensor's lasting name stands for in this boot.  The
// kernel numbers zones, hwmon chips, NVMe controllers and ACPI devices anew
// at a boot, so a build names its sensor by what lasts (doc/sensors.md): a
// path, read as written; a device's folder, each `hwmon*` or `nvme*` the one
// entry there; thermal-zone:TYPE; acpi-zone:PATH, by the firmware's own
// name; hwmon-chip:NAME/tempN_input.  A chip's input ends in `=LABEL`, or a
// bare `=` where it had no label, and a run reads it only where tempN_label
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
    const char *hint; // an acpi-zone's device when configure saw it, or ""
};

enum class sensor_kind { file, device, zone_type, acpi_zone, chip_name };

constexpr char default_sensor[] = "/sys/class/thermal/thermal_zone7/temp";
constexpr char zone_prefix[] = "thermal-zone:";
constexpr char acpi_prefix[] = "acpi-zone:";
constexpr char chip_prefix[] = "hwmon-chip:";
// The ACPI thermal driver's devices; the ACPI core numbers each _HID's
// devices in hexadecimal, "%02x".
constexpr char acpi_zone_device[] = "LNXTHERM:";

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

// Where a chip's input ends and its =LABEL begins: after the first
// "_input=", or the end.
constexpr size_t input_length(const char *name) {
    size_t at = 0;
    while (name[at] != '\0' && !has_prefix(name + at, "_input=")) {
        ++at;
    }
    return name[at] == '\0' ? at : at + 6;
}

constexpr sensor_kind kind_of(const char *name) {
    return has_prefix(name, zone_prefix)          ? sensor_kind::zone_type
           : has_prefix(name, acpi_prefix)        ? sensor_kind::acpi_zone
           : has_prefix(name, chip_prefix)        ? sensor_kind::chip_name
           : span(name, '*') < input_length(name) ? sensor_kind::device
                                                  : sensor_kind::file;
}

// Only a chip's input carries a label: elsewhere "=" is part of the name.
constexpr size_t form_length(const char *name) {
    const sensor_kind kind = kind_of(name);
    return kind == sensor_kind::device || kind == sensor_kind::chip_name ? input_length(name)
                                                                         : span(name);
}

constexpr bool has_label_part(const char *name) {
    return name[form_length(name)] == '=';
}

// The label a chip's input had at configure: "" where it had none.
constexpr const char *label_of(const char *name) {
    const char *end = name + form_length(name);
    return *end == '=' ? end + 1 : end;
}

constexpr bool is_entry_digit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f');
}

// Whether the `length` bytes at `text` are PREFIX and its number: decimal,
// or hexadecimal after a prefix that ends in ':' (an ACPI device's).
constexpr bool is_numbered_entry(const char *text, size_t length, const char *prefix) {
    const size_t digits_at = span(prefix);
    const bool hex = digits_at > 0 && prefix[digits_at - 1] == ':';
    bool digits = length > digits_at && has_prefix(text, prefix);
    for (size_t at = digits_at; digits && at < length; ++at) {
        digits = is_entry_digit(text[at], hex);
    }
    return digits;
}

// Whether a path under /sys holds a number the kernel hands out anew at a
// boot: a class entry, a virtual device, a chip's, zone's, controller's or
// ACPI thermal zone's number.  Configure builds such a path by the lasting
// name of where it leads.
constexpr bool is_numbered_path(const char *path) {
    if (!has_prefix(path, "/sys/")) {
        return false;
    }
    if (has_prefix(path, "/sys/class/") || has_prefix(path, "/sys/bus/") ||
        has_prefix(path, "/sys/devices/virtual/")) {
        return true;
    }
    for (const char *name = path + 5; *name != '\0';
         name += span(name, '/') + (name[span(name, '/')] == '/')) {
        const size_t length = span(name, '/');
        if (is_numbered_entry(name, length, "hwmon") || is_numbered_entry(name, length, "nvme") ||
            is_numbered_entry(name, length, "thermal_zone") ||
            is_numbered_entry(name, length, acpi_zone_device)) {
            return true;
        }
    }
    return false;
}

// Whether only resolving a path tells where it leads: "//", "." or ".."
// as a name, or a way into a process's root or working folder in /proc.
constexpr bool hides_where_it_leads(const char *path) {
    if (has_prefix(path, "/proc/")) {
        const char *rest = path + 6 + span(path + 6, '/');
        if ((has_prefix(rest, "/root") && (rest[5] == '/' || rest[5] == '\0')) ||
            (has_prefix(rest, "/cwd") && (rest[4] == '/' || rest[4] == '\0'))) {
            return true;
        }
    }
    for (const char *at = path; *at == '/'; at += span(at + 1, '/') + 1) {
        const size_t length = span(at + 1, '/');
        if ((length == 0 && at[1] == '/') || (length == 1 && at[1] == '.') ||
            (length == 2 && has_prefix(at + 1, ".."))) {
            return true;
        }
    }
    return false;
}

// Why a name cannot be built: configure refuses a setting in these words,
// and the compiler stops a build, which a cross build's configure cannot
// check, with the same ones.  The last two are a build's alone: configure
// builds a numbered or oddly spelled path by where it leads.
#define ZONE_TEMP_NAME_PROBLEMS(X)                                                                 \
    X(not_absolute, "it is neither an absolute path nor a lasting form")                           \
    X(no_zone_type, "it names no zone type")                                                       \
    X(no_acpi_path, "it names no ACPI namespace path, as in acpi-zone:\\_TZ_.CPUZ")                \
    X(not_chip_input, "it is not of the form hwmon-chip:NAME/tempN_input")                         \
    X(star_outside_devices, "a `*` stands only for a number in a device's folder under "           \
                            "/sys/devices")                                                        \
    X(star_not_number, "a `*` stands only for a chip's number, hwmon*, or an NVMe drive's, "       \
                       "nvme*, as in /sys/devices/platform/coretemp.0/hwmon/hwmon*/temp1_input")   \
    X(device_not_input, "a device's form ends in its chip's tempN_input, as in "                   \
                        "/sys/devices/platform/coretemp.0/hwmon/hwmon*/temp1_input")               \
    X(numbered,                                                                                    \
      "it names a sensor by a number the kernel hands out anew at each boot, and a "               \
      "cross build cannot see where it leads: name it by what lasts (thermal-zone:TYPE, "          \
      "acpi-zone:PATH, hwmon-chip:NAME/tempN_input, or a device's folder with hwmon*), "           \
      "as doc/sensors.md shows")                                                                   \
    X(hidden, "only resolving it tells where it leads (a `//`, `.` or `..`, or a way through "     \
              "/proc/PID/root or cwd), and a cross build cannot resolve it: name the file by the " \
              "path it leads to")

#define ZONE_TEMP_PROBLEM_ID(id, words) id,
#define ZONE_TEMP_PROBLEM_WORDS(id, words) words,
enum class name_problem { none, ZONE_TEMP_NAME_PROBLEMS(ZONE_TEMP_PROBLEM_ID) };
constexpr const char *name_problem_words[] = {nullptr,
                                              ZONE_TEMP_NAME_PROBLEMS(ZONE_TEMP_PROBLEM_WORDS)};

// Whether `name` is tempN_input, to its end.
constexpr bool is_input_file(const char *name, size_t length) {
    return length > 10 && has_prefix(name + length - 6, "_input") &&
           is_numbered_entry(name, length - 6, "temp");
}

constexpr name_problem device_problem(const char *name, size_t end) {
    if (!has_prefix(name, "/sys/devices/") || has_prefix(name, "/sys/devices/virtual/")) {
        return name_problem::star_outside_devices;
    }
    for (size_t at = 0; at < end; ++at) {
        if (name[at] == '*' &&
            ((name[at + 1] != '/' && at + 1 != end) ||
             !(has_prefix(name + at - 6, "/hwmon*") || has_prefix(name + at - 5, "/nvme*")))) {
            return name_problem::star_not_number;
        }
    }
    size_t last = end;
    while (last > 0 && name[last - 1] != '/') {
        --last;
    }
    return is_input_file(name + last, end - last) ? name_problem::none
                                                  : name_problem::device_not_input;
}

// What is wrong with the shape of a name, whatever the machine.
constexpr name_problem form_problem_of(const char *name) {
    const size_t end = form_length(name);
    switch (kind_of(name)) {
    case sensor_kind::zone_type:
        return name[span(zone_prefix)] == '\0' ? name_problem::no_zone_type : name_problem::none;
    case sensor_kind::acpi_zone:
        return name[span(acpi_prefix)] != '\\' ? name_problem::no_acpi_path : name_problem::none;
    case sensor_kind::chip_name: {
        const char *chip = name + span(chip_prefix);
        const char *input = chip + span(chip, '/');
        return input == chip || *input == '\0' ||
                       !is_input_file(input + 1, static_cast<size_t>(name + end - input - 1))
                   ? name_problem::not_chip_input
                   : name_problem::none;
    }
    case sensor_kind::device:
        return device_problem(name, end);
    case sensor_kind::file:
        break;
    }
    return name[0] == '/' ? name_problem::none : name_problem::not_absolute;
}

// What a build cannot hold: a bad shape, or a path that names a sensor by
// a number or hides where it leads, but for the default zone 7.
constexpr name_problem build_problem_of(const char *name) {
    const bool is_default = span(name) == span(default_sensor) && has_prefix(name, default_sensor);
    return form_problem_of(name) != name_problem::none        ? form_problem_of(name)
           : kind_of(name) != sensor_kind::file || is_default ? name_problem::none
           : hides_where_it_leads(name)                       ? name_problem::hidden
           : is_numbered_path(name)                           ? name_problem::numbered
                                                              : name_problem::none;
}

constexpr const char *form_problem(const char *name) {
    return name_problem_words[static_cast<int>(form_problem_of(name))];
}

// How many sensors answer to a name.
enum class answer { none, one, several };

struct lookup_result {
    answer found;
    const char *reason; // why not one, or nullptr
};

inline lookup_result too_long() {
    return {answer::none, strerror(ENAMETOOLONG)};
}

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

// Reads the attribute at `path`, relative to `folder` (or AT_FDCWD), into
// `bytes`: its length, 0 where it is missing, or -errno.
inline ssize_t read_attribute(int folder, const char *path, char *bytes, size_t size) {
    const int file = openat(folder, path, O_RDONLY);
    if (file < 0) {
        return errno == ENOENT ? 0 : -errno;
    }
    const ssize_t got = read(file, bytes, size);
    const int read_error = errno;
    close(file);
    return got < 0 ? -read_error : got;
}

// 1 where the attribute holds exactly `want` and a line feed, 0 where it
// holds another, -errno where it cannot be read.  A missing or empty one
// holds "", which is a label's absence.  Such an attribute is at most 255
// bytes and a line feed: configure refuses to build for a longer one.
inline int attribute_is(int folder, const char *path, const char *want) {
    char bytes[256] = ""; // what no read filled holds no line feed
    const ssize_t got = read_attribute(folder, path, bytes, sizeof bytes);
    const auto length = static_cast<ssize_t>(strlen(want));
    if (got < 0) {
        return static_cast<int>(got);
    }
    return (length == 0 && got == 0) ||
           (got == length + 1 && memcmp(bytes, want, static_cast<size_t>(length)) == 0 &&
            bytes[length] == '\n');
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
    int error;       // the first attribute that could not be read, or 0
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
// `matches(folder, name)` is 1.  WHAT and WHERE name such an entry in a
// failure, worded in `why`: "no hwmon chip in its device's folder", "more
// than one ...: hwmon1 hwmon4"; where none matched and an attribute could
// not be read, the failure is the kernel's reason.
template <typename Matches>
lookup_result find_entry(char *path, const char *prefix, Matches matches, const char *what,
                         const char *where, char *why, size_t why_size) {
    const size_t digits_at = strlen(prefix);
    const bool hex = prefix[digits_at - 1] == ':';
    lookup_matches found{};
    const char *failure = list_folder(path, [&](int folder, const char *name) {
        const size_t length = strlen(name);
        const int match = length <= digits_at + 8 && is_numbered_entry(name, length, prefix)
                              ? matches(folder, name)
                              : 0;
        if (match > 0) {
            count_match(&found, strtol(name + digits_at, nullptr, hex ? 16 : 10), name);
        } else if (match < 0 && found.error == 0) {
            found.error = -match;
        }
    });
    if (failure == nullptr && found.count == 0 && found.error != 0) {
        failure = strerror(found.error);
    }
    if (failure != nullptr || found.count == 1) {
        return failure != nullptr ? lookup_result{answer::none, failure}
               : append_text(path, found.first, strlen(found.first))
                   ? lookup_result{answer::one, nullptr}
                   : too_long();
    }
    auto used = static_cast<size_t>(snprintf(why, why_size, "%s %s%s%s",
                                             found.count == 0 ? "no" : "more than one", what, where,
                                             found.count == 0 ? "" : ":"));
    for (int i = 0; i < found.kept && used < why_size; ++i) {
        used += static_cast<size_t>(snprintf(
            why + used, why_size - used, hex ? " %s%02lx" : " %s%ld", prefix, found.numbers[i]));
    }
    if (found.kept < found.count && used < why_size) {
        snprintf(why + used, why_size - used, " and %d more", found.count - found.kept);
    }
    return {found.count == 0 ? answer::none : answer::several, why};
}

// attribute_is for the attribute `file` of the entry `name` of `folder`.
inline int entry_attribute_is(int folder, const char *name, const char *file, const char *want) {
    char relative[256 + 256];
    const size_t name_length = strlen(name);
    const size_t file_length = strlen(file);
    if (name_length + 1 + file_length >= sizeof relative) {
        return 0;
    }
    memcpy(relative, name, name_length);
    relative[name_length] = '/';
    memcpy(relative + name_length + 1, file, file_length + 1);
    return attribute_is(folder, relative, want);
}

// Why the chip's input at `path` (tempN_input) is not the one built for,
// whose label was `want`: the label it has now, and which input has `want`.
// `path` is left naming the chip's folder.
inline lookup_result explain_label(char *path, const char *want, char *why, size_t why_size) {
    char *input = strrchr(path, '/') + 1;
    memcpy(input + strlen(input) - 6, "_label", 6);
    char now[256];
    ssize_t got = read_attribute(AT_FDCWD, path, now, sizeof now - 1);
    if (got < 0) {
        return {answer::none, strerror(static_cast<int>(-got))};
    }
    got -= got > 0 && now[got - 1] == '\n';
    now[got] = '\0';
    char moved[64] = "";
    input[-1] = '\0';
    list_folder(path, [&](int folder, const char *name) {
        const size_t length = strlen(name);
        if (*want != '\0' && length > 10 && length < 32 &&
            is_numbered_entry(name, length - 6, "temp") &&
            has_prefix(name + length - 6, "_label") && attribute_is(folder, name, want) == 1) {
            snprintf(moved, sizeof moved, "; that label is now %.*s_input's",
                     static_cast<int>(length - 6), name);
        }
    });
    if (*want == '\0') {
        snprintf(why, why_size, "its input now has the label '%s', and had none when it was built",
                 now);
    } else {
        snprintf(why, why_size, "its input's label is now %s%s%s, and was '%s' when it was built%s",
                 got == 0 ? "none" : "'", now, got == 0 ? "" : "'", want, moved);
    }
    return {answer::none, why};
}

// The one thermal zone of the form's type, or hwmon chip of its name (and
// label), in the class folder: its file's path appended to `path`.
inline lookup_result find_in_class(const char *name, char *path, char *why, size_t why_size) {
    const bool zone = kind_of(name) == sensor_kind::zone_type;
    const char *want = name + span(zone ? zone_prefix : chip_prefix);
    const char *label = has_label_part(name) ? label_of(name) : nullptr;
    const char *file = zone ? "/temp" : want + span(want, '/');
    const size_t file_length = zone ? 5 : name + form_length(name) - file;
    char chip[256] = "";
    char label_file[256] = "";
    if (!zone && (file - want > 255 || file_length > 250)) {
        return too_long();
    }
    if (!zone) {
        memcpy(chip, want, static_cast<size_t>(file - want));
        // tempN_label, beside tempN_input.
        snprintf(label_file, sizeof label_file, "%.*s_label", static_cast<int>(file_length - 7),
                 file + 1);
    }
    if (!append_text(path, zone ? "/sys/class/thermal" : "/sys/class/hwmon", zone ? 18 : 16)) {
        return too_long();
    }
    const size_t folder_end = strlen(path);
    auto chip_is = [&](int folder, const char *entry, const char *with_label) {
        const int named = entry_attribute_is(folder, entry, "name", chip);
        return named != 1 || with_label == nullptr
                   ? named
                   : entry_attribute_is(folder, entry, label_file, with_label);
    };
    const lookup_result result =
        zone ? find_entry(
                   path, "thermal_zone",
                   [&](int folder, const char *entry) {
                       return entry_attribute_is(folder, entry, "type", want);
                   },
                   "thermal zone of this type", "", why, why_size)
             : find_entry(
                   path, "hwmon",
                   [&](int folder, const char *entry) { return chip_is(folder, entry, label); },
                   label == nullptr ? "hwmon chip of this name"
                   : *label == '\0' ? "hwmon chip of this name with no label there"
                                    : "hwmon chip of this name with this label",
                   "", why, why_size);
    if (result.found == answer::none && label != nullptr && result.reason == why) {
        // One chip of the name whose label moved says where it went.
        char found_why[64];
        path[folder_end] = '\0';
        if (find_entry(
                path, "hwmon",
                [&](int folder, const char *entry) { return chip_is(folder, entry, nullptr); }, "",
                "", found_why, sizeof found_why)
                    .found == answer::one &&
            append_text(path, file, file_length)) {
            return explain_label(path, label, why, why_size);
        }
    }
    if (result.found != answer::one || append_text(path, file, file_length)) {
        return result;
    }
    return too_long();
}

// The ACPI thermal zone whose device has the firmware's namespace path
// that the name gives, as the ACPI core lists its devices: the one
// configure saw first, since no two devices share a path.
inline lookup_result find_acpi_zone(const sensor_name &sensor, char *path, char *why,
                                    size_t why_size) {
    const char *want = sensor.name + span(acpi_prefix);
    if (!append_text(path, "/sys/bus/acpi/devices", 21)) {
        return too_long();
    }
    const size_t folder_end = strlen(path);
    const bool seen = *sensor.hint != '\0' && append_text(path, "/", 1) &&
                      append_text(path, sensor.hint, strlen(sensor.hint)) &&
                      append_text(path, "/path", 5) && attribute_is(AT_FDCWD, path, want) == 1;
    if (seen) {
        path[strlen(path) - 5] = '\0';
    } else {
        path[folder_end] = '\0';
        const lookup_result result = find_entry(
            path, acpi_zone_device,
            [&](int folder, const char *entry) {
                return entry_attribute_is(folder, entry, "path", want);
            },
            "ACPI thermal zone of this namespace path", "", why, why_size);
        if (result.found != answer::one) {
            return result;
        }
    }
    return append_text(path, "/thermal_zone/temp", 18) ? lookup_result{answer::one, nullptr}
                                                       : too_long();
}

// The path a device's form stands for: each `PREFIX*` of it replaced by the
// one entry PREFIXN in the folder before it; and its input's label checked.
inline lookup_result find_in_device(const char *name, char *path, char *why, size_t why_size) {
    const char *end = name + form_length(name);
    for (const char *at = name; at < end;) {
        const char *star = at + span(at, '*');
        if (star >= end) {
            if (!append_text(path, at, static_cast<size_t>(end - at))) {
                return too_long();
            }
            break;
        }
        // hwmon* or nvme*, a whole name after a slash, as form_problem checks.
        const bool chip = has_prefix(star - 5, "hwmon");
        const char *prefix = chip ? "hwmon" : "nvme";
        if (!append_text(path, at, static_cast<size_t>(star - strlen(prefix) - 1 - at))) {
            return too_long();
        }
        // "in its device's hwmon folder", where the kernel puts a chip of a
        // device that is not a class device itself.
        const bool glue = strcmp(strrchr(path, '/') + 1, prefix) == 0;
        const lookup_result result = find_entry(
            path, prefix, [](int, const char *) { return 1; },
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
    if (!has_label_part(name)) {
        return {answer::one, nullptr};
    }
    // tempN_label beside tempN_input: the same length, so spelled in place.
    char *suffix = path + strlen(path) - 6;
    memcpy(suffix, "_label", 6);
    const int same = attribute_is(AT_FDCWD, path, label_of(name));
    memcpy(suffix, "_input", 6);
    return same == 1  ? lookup_result{answer::one, nullptr}
           : same < 0 ? lookup_result{answer::none, strerror(-same)}
                      : explain_label(path, label_of(name), why, why_size);
}

// Writes the path of the file the sensor stands for now to `path`
// (PATH_MAX bytes), and says how many answer to its name; a reason of its
// own is worded in `why`.
inline lookup_result locate_sensor(const sensor_name &sensor, char *path, char *why,
                                   size_t why_size) {
    path[0] = '\0';
    if (!append_text(path, sensor.root, strlen(sensor.root))) {
        return too_long();
    }
    switch (kind_of(sensor.name)) {
    case sensor_kind::file:
        return append_text(path, sensor.name, strlen(sensor.name))
                   ? lookup_result{answer::one, nullptr}
                   : too_long();
    case sensor_kind::device:
        return find_in_device(sensor.name, path, why, why_size);
    case sensor_kind::acpi_zone:
        return find_acpi_zone(sensor, path, why, why_size);
    case sensor_kind::zone_type:
    case sensor_kind::chip_name:
        break;
    }
    return find_in_class(sensor.name, path, why, why_size);
}
