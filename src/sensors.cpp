// SPDX-License-Identifier: MIT
#include "sensors.h"

#include "lookup.h"
#include "reading.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

// Finds the temperature sensors in the sysfs tree below `root` and gives each a name meant to
// outlast a reboot, a description and a rank. `root` is put in front of a path only where the file
// system is touched, so the paths passed about and compared are those seen from inside it.
// machine_sensors() lists the class folders and sends each path through resolve_path(), then
// lasting_name_of() and describe_sensor(), which tell zones from chips by the last two names of
// the resolved path. A lasting name comes back with either a form or a problem. Nothing is cached:
// each call reads the files anew.
bool starts_with(const std::string &text, const char *prefix) {
    return text.compare(0, strlen(prefix), prefix) == 0;
}

bool ends_with(const std::string &text, const char *suffix) {
    // The size test must come before the subtraction, which would wrap round for a text shorter
    // than the suffix.
    size_t length = strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

std::string folder_of(const std::string &path) {
    // "/a/b" gives "/a". A path without a slash comes back whole, since rfind() then gives npos.
    return path.substr(0, path.rfind('/'));
}

std::string name_of(const std::string &path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

// The number of NAME where it is PREFIX and digits, or -1.
long number_of(const std::string &name, const char *prefix) {
    return entry_number(name.c_str(), prefix, strlen(prefix));
}

// The entries of a folder, sorted as the kernel numbers them: by name, and
// by the number at the end of two names that differ only there.
bool natural_less(const std::string &a, const std::string &b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // Two runs of digits are compared as numbers only where both names have one here. "hwmon2"
        // and "hwmon10" match up to "hwmon", then 2 < 10 puts hwmon2 first, where plain text order
        // would put it last.
        if (isdigit(static_cast<unsigned char>(a[i])) != 0 &&
            isdigit(static_cast<unsigned char>(b[j])) != 0) {
            size_t i_end = a.find_first_not_of("0123456789", i);
            size_t j_end = b.find_first_not_of("0123456789", j);
            i_end = i_end == std::string::npos ? a.size() : i_end;
            j_end = j_end == std::string::npos ? b.size() : j_end;
            // strtoull() stops at its largest value, so two numbers too long for it count as equal
            // and the text after them decides.
            unsigned long long x = strtoull(a.substr(i, i_end - i).c_str(), nullptr, 10);
            unsigned long long y = strtoull(b.substr(j, j_end - j).c_str(), nullptr, 10);
            if (x != y) {
                return x < y;
            }
            // Equal numbers can differ in length, as "01" and "1" do, so each name moves past its
            // own digits.
            i = i_end;
            j = j_end;
        } else {
            if (a[i] != b[j]) {
                return a[i] < b[j];
            }
            ++i;
            ++j;
        }
    }
    // A name that is the start of the other comes first. Equal names give false, which std::sort()
    // needs of its comparison.
    return i == a.size() && j < b.size();
}

// Listed as a run lists them: readdir() of a 32-bit C library fails on a
// file system whose directory offsets are 64-bit.
std::vector<std::string> folder_entries(const std::string &root, const std::string &folder) {
    std::vector<std::string> names;
    list_folder((root + folder).c_str(), [&](const char *name) {
        if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0) {
            names.emplace_back(name);
        }
    });
    // zones_of_chip() relies on this order: its nth zone has to be the nth by number, not by text.
    std::sort(names.begin(), names.end(), natural_less);
    return names;
}

bool exists(const std::string &root, const std::string &path) {
    struct stat status {};
    // stat() follows links, so a link that leads nowhere counts as missing.
    return stat((root + path).c_str(), &status) == 0;
}

// The entries PREFIXN of a class folder whose ATTRIBUTE holds VALUE.
std::vector<std::string> class_entries_holding(const std::string &root, const char *folder,
                                               const char *prefix, const std::string &attribute,
                                               const std::string &value) {
    std::vector<std::string> found;
    for (const std::string &entry : folder_entries(root, folder)) {
        std::string line;
        // An entry whose attribute cannot be read is left out, even when the value sought is
        // empty.
        if (number_of(entry, prefix) >= 0 &&
            read_first_line(root, std::string(folder) + "/" + entry + "/" + attribute, &line) &&
            line == value) {
            found.push_back(entry);
        }
    }
    return found;
}

std::string joined(const std::vector<std::string> &names) {
    std::string text;
    for (const std::string &name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// Why a type, a name or a label read from the machine cannot be built in:
// a run compares the attribute whole, and reads at most 255 bytes of it; a
// form goes into CMake's cache, whose lists a `;` would split.
std::string unbuildable(const std::string &text, bool in_form) {
    // An empty result means the text can be built in. Empty text passes too, so callers that need
    // some text test for that themselves.
    if (text.size() > 255) {
        return "it is longer than the 255 bytes a run compares";
    }
    for (char c : text) {
        // Without the cast, bytes from 0x80 up, as in UTF-8 text, would be negative where char is
        // signed and be taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return "it holds a control character";
        }
        if (in_form && c == ';') {
            return "it holds a `;`";
        }
    }
    return "";
}

// The ACPI device of a zone: the one whose `thermal_zone` link, which the
// ACPI thermal driver keeps, leads to the zone's folder.  Older kernels also
// link the zone's `device` back to it; newer ones do not, so the ACPI
// devices are searched.
bool acpi_zone_link(const std::string &root, const std::string &device, const std::string &zone) {
    struct stat status {};
    const std::string link = device + "/thermal_zone";
    // lstat() looks at the link itself, so a plain folder of that name does not count. The target
    // is compared as text, so `zone` must already be a resolved path.
    return lstat((root + link).c_str(), &status) == 0 && S_ISLNK(status.st_mode) &&
           resolve_path(root, link) == zone;
}

std::string acpi_device_below(const std::string &root, const std::string &folder,
                              const std::string &zone, int depth) {
    // Depth first, with the folder itself tested before its entries; the first device that links
    // to the zone ends the search.
    if (acpi_zone_link(root, folder, zone)) {
        return folder;
    }
    // The folder at depth 0 has been tested by now; only its entries are not searched.
    if (depth == 0) {
        return "";
    }
    for (const std::string &entry : folder_entries(root, folder)) {
        struct stat status {};
        const std::string below = folder + "/" + entry;
        // lstat() keeps the search out of linked folders. Links in sysfs lead back up and across
        // the tree, and following them would visit the same devices again and again.
        if (lstat((root + below).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            std::string found = acpi_device_below(root, below, zone, depth - 1);
            if (!found.empty()) {
                return found;
            }
        }
    }
    return "";
}

std::string acpi_device_of(const std::string &root, const std::string &zone) {
    // The short way, by the zone's own `device` link. It counts only where the ACPI device links
    // back to this same zone; otherwise the search below decides.
    std::string device = resolve_path(root, zone + "/device");
    if (starts_with(device, "/sys/devices/LNXSYSTM:") && acpi_zone_link(root, device, zone)) {
        return device;
    }
    for (const std::string &entry : folder_entries(root, "/sys/devices")) {
        if (starts_with(entry, "LNXSYSTM:")) {
            // Tests the LNXSYSTM folder and up to twelve levels of folders below it.
            std::string found = acpi_device_below(root, "/sys/devices/" + entry, zone, 12);
            if (!found.empty()) {
                return found;
            }
        }
    }
    return "";
}

// A zone's lasting name: its ACPI device's link where it has one, else its
// type, where no other zone has it.
lasting_name zone_lasting_name(const std::string &root, const std::string &zone) {
    lasting_name name;
    const std::string acpi = acpi_device_of(root, zone);
    if (!acpi.empty()) {
        // The path goes through the device's `thermal_zone` link, so it holds no zone number and
        // stays right when the zones are numbered differently.
        name.form = acpi + "/thermal_zone/temp";
        return name;
    }
    std::string type;
    // A failed read leaves `type` empty, which is reported below as a type that cannot be built
    // in.
    read_first_line(root, zone + "/type", &type);
    const std::vector<std::string> zones =
        class_entries_holding(root, "/sys/class/thermal", "thermal_zone", "type", type);
    std::string why = unbuildable(type, true);
    if (type.empty() || !why.empty()) {
        name.problem = "its zone's type '" + type +
                       "' cannot be built in: " + (type.empty() ? "it is empty" : why);
    } else if (zones.size() > 1) {
        name.problem = std::to_string(zones.size()) + " zones have the type " + type + " (" +
                       joined(zones) + "), and a zone is known only by its type";
    } else {
        name.form = zone_form_prefix + type;
        name.caveat = "it names its zone by type alone: were that zone gone and another of type " +
                      type + " in its place, a run would read that one";
    }
    return name;
}

// A device's chip, with each number the kernel hands out at a boot (hwmonN,
// and an NVMe drive's nvmeN under its PCI folder's nvme/) made a `*`.
std::string device_pattern(const std::string &resolved) {
    std::string pattern;
    std::string parent;
    for (size_t at = 1; at <= resolved.size();) {
        size_t end = resolved.find('/', at);
        end = end == std::string::npos ? resolved.size() : end;
        std::string name = resolved.substr(at, end - at);
        if (number_of(name, "hwmon") >= 0) {
            name = "hwmon*";
        } else if (parent == "nvme" && number_of(name, "nvme") >= 0) {
            name = "nvme*";
        }
        pattern += "/" + name;
        parent = resolved.substr(at, end - at);
        // After the last name, `end` is the size of the path, so this steps past it and ends the
        // loop.
        at = end + 1;
    }
    return pattern;
}

// Whether a virtual chip is a thermal zone's: the zones of one type share a
// chip named after it ("-" made "_"), under the first zone on recent
// kernels, in /sys/devices/virtual/hwmon on older ones.
std::vector<std::string> zones_of_chip(const std::string &root, const std::string &chip,
                                       const std::string &name) {
    std::vector<std::string> zones;
    // resolve_path() keeps names that do not exist, so a chip without a `device` link gives its
    // own path with "/device" added, not an empty string.
    const std::string device = resolve_path(root, chip + "/device");
    if (!starts_with(chip, "/sys/devices/virtual/thermal/") &&
        !starts_with(device, "/sys/devices/virtual/thermal/") &&
        !starts_with(chip, "/sys/devices/virtual/hwmon/")) {
        // No zones tells chip_lasting_name() to name the chip by its own name. A virtual chip that
        // matches no zone's type ends the same way, below.
        return zones;
    }
    for (const std::string &entry : folder_entries(root, "/sys/class/thermal")) {
        std::string type;
        if (number_of(entry, "thermal_zone") >= 0 &&
            read_first_line(root, "/sys/class/thermal/" + entry + "/type", &type)) {
            std::replace(type.begin(), type.end(), '-', '_');
            if (type == name) {
                // Resolved, as zone_lasting_name() compares this path with where the ACPI links
                // lead. The order is that of the zone numbers, and the caller picks by position.
                zones.push_back(resolve_path(root, "/sys/class/thermal/" + entry));
            }
        }
    }
    return zones;
}

lasting_name chip_lasting_name(const std::string &root, const std::string &resolved) {
    lasting_name name;
    const std::string chip = folder_of(resolved);
    const std::string input = name_of(resolved);
    // A chip below a real device is known by its device folder, so replacing the boot-time numbers
    // is enough and no attribute has to be read.
    if (starts_with(chip, "/sys/devices/") && !starts_with(chip, "/sys/devices/virtual/")) {
        name.form = device_pattern(resolved);
        return name;
    }
    std::string chip_name;
    read_first_line(root, chip + "/name", &chip_name);
    // A zone's chip holds temp1_input, temp2_input, ... in the order its
    // zones registered: the input stands for its zone, read from the zone.
    const std::vector<std::string> zones = zones_of_chip(root, chip, chip_name);
    if (!zones.empty()) {
        // `input` is tempN_input, as is_chip_input() has checked. Past "temp", strtol() stops at
        // the underscore: "temp2_input" gives 2, the second zone, zones[1].
        long number = strtol(input.c_str() + 4, nullptr, 10);
        // temp0_input, or a number beyond the zones found, must not reach the index below.
        if (number < 1 || static_cast<size_t>(number) > zones.size()) {
            name.problem = "its zone's chip has no zone for " + input;
            return name;
        }
        return zone_lasting_name(root, zones[number - 1]);
    }
    // Cuts the six characters of "_input": "temp1_input" gives "temp1_label".
    const std::string label_file = input.substr(0, input.size() - 6) + "_label";
    read_first_line(root, chip + "/" + label_file, &name.label);
    std::vector<std::string> chips;
    for (const std::string &entry :
         class_entries_holding(root, "/sys/class/hwmon", "hwmon", "name", chip_name)) {
        // Declared inside the loop so that a chip without a label file gets an empty label, not
        // the one read before it. An input without a label thus matches only others without one.
        std::string label;
        read_first_line(root, "/sys/class/hwmon/" + entry + "/" + label_file, &label);
        // A chip of the same name is a rival only if it also has this input with this label; the
        // chip itself is normally the one match.
        if (label == name.label && exists(root, "/sys/class/hwmon/" + entry + "/" + input)) {
            chips.push_back(entry);
        }
    }
    std::string why = unbuildable(chip_name, true);
    if (why.empty()) {
        // The label is kept apart in `name.label` and is not part of the form, so a `;` in it is
        // allowed.
        why = unbuildable(name.label, false);
    }
    if (chip_name.empty() || !why.empty()) {
        name.problem = "its chip's name '" + chip_name + "' or label '" + name.label +
                       "' cannot be built in: " + (chip_name.empty() ? "the name is empty" : why);
    } else if (chips.size() > 1) {
        name.problem = std::to_string(chips.size()) + " chips are named " + chip_name +
                       " with that label (" + joined(chips) +
                       "), and such a chip, in no lasting device folder, is known only by its name";
    } else {
        name.form = chip_form_prefix + chip_name + "/" + input;
        name.caveat = "it names its chip by name" +
                      std::string(name.label.empty() ? "" : " and label") +
                      " alone: were that chip gone and another such in its place, a run would "
                      "read that one";
    }
    return name;
}

bool is_zone_temp(const std::string &resolved) {
    // Looks only at the last two names, so ".../thermal_zone0/temp" passes wherever the folder
    // lies.
    return name_of(resolved) == "temp" &&
           number_of(name_of(folder_of(resolved)), "thermal_zone") >= 0;
}

bool is_chip_input(const std::string &resolved) {
    const std::string input = name_of(resolved);
    // "temp" and "_input" make ten characters, so more than ten leaves room for a digit, and the
    // first character that is not a digit must be where "_input" begins. In "temp1_input" both are
    // at 5; in "temp1x_input" they are at 5 and 6, so it fails. Callers count on this when they
    // cut off the last six characters.
    return number_of(name_of(folder_of(resolved)), "hwmon") >= 0 && starts_with(input, "temp") &&
           ends_with(input, "_input") && input.size() > 10 &&
           input.find_first_not_of("0123456789", 4) == input.size() - 6;
}

// The likely CPU sensors, best first, from the kernel's documentation of
// their drivers (Documentation/hwmon/coretemp.rst and k10temp.rst,
// driver-api/thermal/x86_pkg_temperature_thermal.rst) and sources.
int chip_rank(const std::string &chip, const std::string &label) {
    // 1 is the best rank and 0 means not known as a CPU sensor. zone_rank() goes on from 5, so the
    // two share one scale and a ranked chip comes before a ranked zone.
    if (chip == "coretemp" && starts_with(label, "Package id ")) {
        return 1;
    }
    if (chip == "k10temp" && label == "Tdie") {
        return 2; // the die's own temperature
    }
    if (chip == "k10temp" && label == "Tctl") {
        return 3; // a control value, offset by 20 or 27 degrees on some
    }
    if (chip == "coretemp" && starts_with(label, "Core ")) {
        return 4; // where there is no package sensor
    }
    return 0;
}

bool soc_zone(const std::string &type) {
    // cpu-thermal, cpu_thermal, cpu0-thermal, ... as ARM boards' device
    // trees name them; soc-thermal on Rockchip's own kernels and the
    // Sophgo SG2042 (Milk-V Pioneer); package-thermal on mainline RK3588
    // (arch/arm64/boot/dts/rockchip/rk3588-base.dtsi).
    if (type == "soc-thermal" || type == "package-thermal") {
        return true;
    }
    if (!starts_with(type, "cpu")) {
        return false;
    }
    // `at` moves past "cpu", then past a separator if a digit follows it, then past the digits.
    // What is left must be a separator and "thermal", eight characters. "cpu0-thermal" stops at 4
    // and has 12; "cpu-0-thermal" stops at 5 and has 13.
    size_t at = 3;
    if (at + 1 < type.size() && (type[at] == '-' || type[at] == '_') &&
        isdigit(static_cast<unsigned char>(type[at + 1])) != 0) {
        ++at;
    }
    while (at < type.size() && isdigit(static_cast<unsigned char>(type[at])) != 0) {
        ++at;
    }
    // The size is compared first, which also keeps type[at] inside the text.
    return type.size() == at + 8 && (type[at] == '-' || type[at] == '_') &&
           type.compare(at + 1, 7, "thermal") == 0;
}

int zone_rank(const std::string &type) {
    if (type == "x86_pkg_temp") {
        return 5;
    }
    // Intel's processor thermal device (int340x_thermal's
    // processor_thermal_device.c): its zone takes the ACPI device's name,
    // B0D4 or TCPU, and reads the processor's temperature, from firmware or
    // the hottest core's.
    if (type == "B0D4" || type == "TCPU") {
        return 6;
    }
    return soc_zone(type) ? 7 : 0;
}

} // namespace

std::string resolve_path(const std::string &root, const std::string &path) {
    std::string done;
    std::string todo = path;
    int links = 0;
    while (!todo.empty()) {
        size_t start = todo.find_first_not_of('/');
        if (start == std::string::npos) {
            break;
        }
        size_t end = todo.find('/', start);
        std::string name = todo.substr(start, end == std::string::npos ? end : end - start);
        todo = end == std::string::npos ? "" : todo.substr(end);
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            // ".." at the top stays at the top. Otherwise `done` begins with a slash, so rfind()
            // finds one.
            done.resize(done.empty() ? 0 : done.rfind('/'));
            continue;
        }
        const std::string next = done + "/" + name;
        struct stat status {};
        // A name that does not exist is kept as it stands, so a missing file still gives a path,
        // and the caller finds out when it opens it.
        if (lstat((root + next).c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            done = next;
            continue;
        }
        char target[PATH_MAX];
        // readlink() writes no end mark, so one byte is held back for it.
        ssize_t length = readlink((root + next).c_str(), target, sizeof target - 1);
        // The limit of 40 links ends a loop of links that lead to each other.
        if (length < 0 || ++links > 40) {
            return "";
        }
        target[length] = '\0';
        // An absolute target starts again from the top, which is `root`. For a relative one `done`
        // is still the link's folder, since the link's own name was not added to it.
        if (target[0] == '/') {
            done.clear();
        }
        todo = std::string(target) + todo;
        if (target[0] != '/') {
            todo = "/" + todo;
        }
    }
    return done.empty() ? "/" : done;
}

// On failure `*line` is left as it was. Callers pass an empty string and often ignore the result,
// so a missing file reads as empty text.
bool read_first_line(const std::string &root, const std::string &path, std::string *line) {
    struct stat status {};
    if (stat((root + path).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    int file = open((root + path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        return false;
    }
    char bytes[4096];
    // One read of at most 4096 bytes; a longer first line is cut there.
    ssize_t got = read(file, bytes, sizeof bytes);
    close(file);
    if (got < 0) {
        return false;
    }
    line->assign(bytes, static_cast<size_t>(got));
    // Without a newline find() gives npos, and erase() would throw; the minimum makes it erase
    // nothing.
    line->erase(std::min(line->find('\n'), line->size()));
    return true;
}

// There are three outcomes. Returned text says why the file is no temperature sensor. An empty
// return with `*unreadable` set means it could not be read now, which says nothing against it. An
// empty return with `*unreadable` untouched means it held a temperature.
std::string temperature_problem(const std::string &root, const std::string &path,
                                std::string *unreadable) {
    struct stat status {};
    if (stat((root + path).c_str(), &status) != 0) {
        *unreadable = strerror(errno);
        return "";
    }
    // The kind of file is settled from stat() before anything is opened, as opening or reading a
    // FIFO can block.
    if (S_ISDIR(status.st_mode)) {
        return "is a folder, not a sensor file";
    }
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        return "is a FIFO or a socket, not a sensor file: configure would wait on it";
    }
    if (!S_ISREG(status.st_mode)) {
        return "is a device, not a sensor file";
    }
    sensor_text text{};
    const char *reason = read_sensor_text((root + path).c_str(), &text);
    // Matched by its wording, so this text must stay the same as the one read_sensor_text() gives.
    // An empty file is a fault of the path, not a failed read.
    if (reason != nullptr && strcmp(reason, "empty file") == 0) {
        return "is empty, not a temperature";
    }
    if (reason != nullptr) {
        *unreadable = reason;
        return "";
    }
    // Copied before parsing, so the message shows what was read whatever the parser does with
    // `text`.
    const std::string held(text.bytes, std::min(text.length, sensor_text_max));
    int millidegrees = 0;
    reason = parse_millidegrees(&text, &millidegrees);
    if (reason == nullptr) {
        return "";
    }
    // The first line, with any byte that is not plain text shown escaped.
    std::string shown;
    for (char c : held.substr(0, held.find('\n'))) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            char escaped[8];
            // A tab shows as \011. The cast keeps a byte such as 0xff at three digits, \377; as a
            // negative char it would print as a far longer number and be cut.
            snprintf(escaped, sizeof escaped, "\\%03o", static_cast<unsigned char>(c));
            shown += escaped;
        } else {
            shown += c;
        }
    }
    // Also matched by wording, here that of parse_millidegrees().
    if (strcmp(reason, "temperature out of range") == 0) {
        return "holds " + shown + ", out of the range of a temperature";
    }
    return "holds '" + shown + "', not a temperature in millidegrees";
}

bool is_numbered(const std::string &resolved) {
    // Paths in these folders count as numbered whatever they hold; elsewhere in /sys, one does
    // only if device_pattern() finds a number to replace.
    if (starts_with(resolved, "/sys/class/") || starts_with(resolved, "/sys/devices/virtual/")) {
        return true;
    }
    return starts_with(resolved, "/sys/") && device_pattern(resolved) != resolved;
}

lasting_name lasting_name_of(const std::string &root, const std::string &resolved) {
    // Zones and chips go first because they can be named even in the virtual folder, which the
    // general case below refuses.
    if (is_zone_temp(resolved)) {
        return zone_lasting_name(root, folder_of(resolved));
    }
    if (is_chip_input(resolved)) {
        return chip_lasting_name(root, resolved);
    }
    lasting_name name;
    if (starts_with(resolved, "/sys/devices/") && !starts_with(resolved, "/sys/devices/virtual/")) {
        name.form = device_pattern(resolved);
    } else {
        name.problem = "it is neither a thermal zone's temp nor a hwmon chip's tempN_input";
    }
    return name;
}

std::string describe_sensor(const std::string &root, const std::string &resolved, int *rank) {
    std::string text;
    *rank = 0;
    if (is_zone_temp(resolved)) {
        std::string type;
        read_first_line(root, folder_of(resolved) + "/type", &type);
        text = "type " + type;
        *rank = zone_rank(type);
    } else if (is_chip_input(resolved)) {
        std::string chip;
        std::string label;
        const std::string input = name_of(resolved);
        read_first_line(root, folder_of(resolved) + "/name", &chip);
        read_first_line(
            root, folder_of(resolved) + "/" + input.substr(0, input.size() - 6) + "_label", &label);
        // The label is left out where the chip has none or it cannot be read.
        text = "chip " + chip + (label.empty() ? "" : ", label " + label);
        *rank = chip_rank(chip, label);
    } else {
        text = "neither a thermal zone's temp nor a hwmon tempN_input";
    }
    return *rank > 0 ? text + ", likely the CPU" : text;
}

std::string class_path_of(const std::string &root, const std::string &resolved) {
    const std::string entry = name_of(folder_of(resolved));
    const std::string path = is_zone_temp(resolved) ? "/sys/class/thermal/" + entry + "/temp"
                             : is_chip_input(resolved)
                                 ? "/sys/class/hwmon/" + entry + "/" + name_of(resolved)
                                 : resolved;
    // The class path is built from the names alone, so it is used only if it leads back to the
    // same file; otherwise the resolved path is returned.
    return resolve_path(root, path) == resolved ? path : resolved;
}

std::vector<machine_sensor> machine_sensors(const std::string &root) {
    std::vector<machine_sensor> sensors;
    std::vector<std::string> zone_forms;
    auto add = [&](const std::string &path) {
        const std::string resolved = resolve_path(root, path);
        machine_sensor sensor{path, "", 0, lasting_name_of(root, resolved)};
        // Also fills in sensor.rank, which the line above set to 0.
        sensor.description = describe_sensor(root, resolved, &sensor.rank);
        sensors.push_back(sensor);
    };
    for (const std::string &zone : folder_entries(root, "/sys/class/thermal")) {
        if (number_of(zone, "thermal_zone") >= 0 &&
            exists(root, "/sys/class/thermal/" + zone + "/temp")) {
            add("/sys/class/thermal/" + zone + "/temp");
            // Zones are listed before chips so that these forms are complete when the chip inputs
            // are checked against them.
            zone_forms.push_back(sensors.back().name.form);
        }
    }
    for (const std::string &chip : folder_entries(root, "/sys/class/hwmon")) {
        if (number_of(chip, "hwmon") < 0) {
            continue;
        }
        for (const std::string &input : folder_entries(root, "/sys/class/hwmon/" + chip)) {
            const std::string path = "/sys/class/hwmon/" + chip + "/" + input;
            // Works on the class path too, since only the last two names count; it drops labels,
            // limits and the other files of a chip.
            if (!is_chip_input(path)) {
                continue;
            }
            add(path);
            // A zone's chip input is its zone, listed already.
            const lasting_name &name = sensors.back().name;
            // Sensors that have a problem have an empty form. Without this test, a chip input with
            // a problem would match a zone with one and be dropped.
            if (!name.form.empty() &&
                std::find(zone_forms.begin(), zone_forms.end(), name.form) != zone_forms.end()) {
                sensors.pop_back();
            }
        }
    }
    return sensors;
}
