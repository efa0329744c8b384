// SPDX-License-Identifier: MIT
// zone-temp-sensors: configure's helper.  Decides which sensor a native
// build reads, from SENSOR_PATH and the machine's sensors, and proves each
// name it builds or advises with the lookup a run makes (lookup.h).
//
//   zone-temp-sensors ROOT SETTING BUILT PICKED OUT
//
// ROOT is the folder that stands for / ("/" for this machine), SETTING the
// value of SENSOR_PATH, BUILT the name an earlier configure of this tree
// built (or ""), PICKED "cpu" where configure picked that one for `cpu`, OUT
// a folder for the answers, one file each:
//   name    the whole name to build: the form, and =LABEL for a labelled input
//   picked  yes where it was picked for `cpu`, else no
//   cpu     yes where it is known to be the CPU's, else no
//   kind    thermal_zone, hwmon_sensor or sensor_file: what the name reads
//   after   what a run reads after a reboot, in words
//   today   the file it stands for today, or ""
//   status  what configure says it reads, and why
//   warning1, warning2, ...  what the user must act on
//   error   why configure stops (the helper then exits with status 1)
// Nothing here is compiled into the command: configure writes what it
// builds in as escaped data.

#include "lookup.h"
#include "reading.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using std::string;

string root;      // as given, "" for this machine
string real_root; // as it resolves, "" for this machine
string out_folder;
int warnings = 0;

bool write_answer(const string &name, const string &text) {
    FILE *file = fopen((out_folder + "/" + name).c_str(), "w");
    if (file == nullptr) {
        fprintf(stderr, "zone-temp-sensors: %s/%s: %s\n", out_folder.c_str(), name.c_str(),
                strerror(errno));
        return false;
    }
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written;
}

void warn(const string &text) {
    write_answer("warning" + std::to_string(++warnings), text);
}

int stop(const string &text) {
    write_answer("error", text);
    return EXIT_FAILURE;
}

bool starts_with(const string &text, const char *prefix) {
    return text.compare(0, strlen(prefix), prefix) == 0;
}

string folder_of(const string &path) {
    return path.substr(0, path.rfind('/'));
}

string name_of(const string &path) {
    return path.substr(path.rfind('/') + 1);
}

// Where a path leads, as the kernel resolves it; a missing tail is taken as
// written.  False, with the kernel's reason, where a link loops, leads
// through more than 40 links or cannot be read.
bool resolve(const string &path, string *resolved, string *why) {
    char buffer[PATH_MAX];
    if (realpath((root + path).c_str(), buffer) != nullptr) {
        *resolved = buffer;
        if (starts_with(*resolved, real_root.c_str())) {
            resolved->erase(0, real_root.size());
        }
        return true;
    }
    const size_t slash = path.rfind('/');
    if (errno != ENOENT) {
        *why = strerror(errno);
        return false;
    }
    if (slash == 0 || slash == string::npos) {
        *resolved = path;
        return true;
    }
    if (!resolve(path.substr(0, slash), resolved, why)) {
        return false;
    }
    *resolved = (*resolved == "/" ? "" : *resolved) + path.substr(slash);
    return true;
}

// The first line of a small attribute, or "".
string first_line(const string &path) {
    int file = open((root + path).c_str(), O_RDONLY | O_NONBLOCK);
    char bytes[4096];
    ssize_t got = file < 0 ? -1 : read(file, bytes, sizeof bytes);
    if (file >= 0) {
        close(file);
    }
    string line = got > 0 ? string(bytes, static_cast<size_t>(got)) : "";
    return line.substr(0, line.find('\n'));
}

bool is_directory(const string &path) {
    struct stat status {};
    return lstat((root + path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Text, with each run of digits compared as a number: hwmon2 before hwmon10,
// Core 2 before Core 10.
bool natural_less(const string &a, const string &b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isdigit(static_cast<unsigned char>(a[i])) != 0 &&
            isdigit(static_cast<unsigned char>(b[j])) != 0) {
            size_t i_end = std::min(a.find_first_not_of("0123456789", i), a.size());
            size_t j_end = std::min(b.find_first_not_of("0123456789", j), b.size());
            const string x = a.substr(i, i_end - i).erase(0, a.find_first_not_of('0', i) - i);
            const string y = b.substr(j, j_end - j).erase(0, b.find_first_not_of('0', j) - j);
            if (x.size() != y.size() || x != y) {
                return x.size() != y.size() ? x.size() < y.size() : x < y;
            }
            i = i_end;
            j = j_end;
        } else if (a[i] != b[j]) {
            return a[i] < b[j];
        } else {
            ++i;
            ++j;
        }
    }
    return i == a.size() && j < b.size();
}

// The entries of a folder, listed as a run lists them, in order.
std::vector<string> entries(const string &folder) {
    std::vector<string> names;
    list_folder((root + folder).c_str(), [&](int, const char *name) {
        if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0) {
            names.emplace_back(name);
        }
    });
    std::sort(names.begin(), names.end(), natural_less);
    return names;
}

bool is_zone_temp(const string &path) {
    const string zone = name_of(folder_of(path));
    return name_of(path) == "temp" && is_numbered_entry(zone.c_str(), zone.size(), "thermal_zone");
}

bool is_chip_input(const string &path) {
    const string chip = name_of(folder_of(path));
    const string input = name_of(path);
    return is_numbered_entry(chip.c_str(), chip.size(), "hwmon") && input.size() > 10 &&
           input.compare(input.size() - 6, 6, "_input") == 0 &&
           is_numbered_entry(input.c_str(), input.size() - 6, "temp");
}

// The kernel's class link to a zone's temp or a chip's input, which says
// its number today; any other path as it is.
string class_path(const string &resolved) {
    const string entry = name_of(folder_of(resolved));
    return is_zone_temp(resolved)    ? "/sys/class/thermal/" + entry + "/temp"
           : is_chip_input(resolved) ? "/sys/class/hwmon/" + entry + "/" + name_of(resolved)
                                     : resolved;
}

string label_beside(const string &input) {
    return first_line(input.substr(0, input.size() - 6) + "_label");
}

// Why a type, a name or a label cannot be built in: a run compares the
// attribute whole, and reads at most 255 bytes of it; the name goes into
// CMake's cache, whose lists a `;` would split.
string unbuildable(const string &text) {
    if (text.empty()) {
        return "it is empty";
    }
    if (text.size() > 255) {
        return "it is longer than the 255 bytes a run compares";
    }
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ';') {
            return c == ';' ? "it holds a `;`" : "it holds a control character";
        }
    }
    return "";
}

// The file a name stands for today, as a run finds it: "" where it finds
// none or more than one, and `why` says which.
string locate(const string &name, answer *found, string *why) {
    const sensor_name sensor{name.c_str(), root.c_str()};
    char path[PATH_MAX];
    char words[320];
    const lookup_result result = locate_sensor(sensor, path, words, sizeof words);
    *found = result.found;
    struct stat status {};
    if (result.reason != nullptr || stat(path, &status) != 0) {
        *found = result.reason != nullptr ? result.found : answer::none;
        *why = result.reason != nullptr ? result.reason : strerror(errno);
        return "";
    }
    string resolved;
    return resolve(path + root.size(), &resolved, why) ? resolved : "";
}

// A name proven to stand for the sensor at `resolved`: the run's lookup
// finds that one file and no other; else why it cannot name it.
struct lasting_name {
    string name;
    string problem;
};

lasting_name proven(const string &name, const string &resolved) {
    if (const char *problem = form_problem(name.c_str())) {
        return {"", problem};
    }
    answer found = answer::none;
    string why;
    const string today = locate(name, &found, &why);
    if (found == answer::several) {
        return {"", name + " answers to more than one sensor here: " + why};
    }
    if (today != resolved) {
        return {"", name + " does not find it: " + (today.empty() ? why : "it finds " + today)};
    }
    return {name, ""};
}

// The ACPI device whose `thermal_zone` link, which the ACPI thermal driver
// keeps, leads to the zone's folder.
string acpi_device_of(const string &folder, const string &zone) {
    const string link = folder + "/thermal_zone";
    string resolved;
    string why;
    struct stat status {};
    if (lstat((root + link).c_str(), &status) == 0 && S_ISLNK(status.st_mode) &&
        resolve(link, &resolved, &why) && resolved == zone) {
        return folder;
    }
    for (const string &entry : entries(folder)) {
        if (is_directory(folder + "/" + entry)) {
            const string found = acpi_device_of(folder + "/" + entry, zone);
            if (!found.empty()) {
                return found;
            }
        }
    }
    return "";
}

// The zones whose chip this is: thermal_hwmon names a zone's chip after its
// type, "-" made "_", under the first zone of that type, or under
// /sys/devices/virtual/hwmon on older kernels.  Its inputs follow the order
// the zones registered, which nothing in sysfs tells.
std::vector<string> zones_of_chip(const string &chip) {
    std::vector<string> zones;
    if (!starts_with(chip, "/sys/devices/virtual/thermal/") &&
        !starts_with(chip, "/sys/devices/virtual/hwmon/")) {
        return zones;
    }
    const string name = first_line(chip + "/name");
    for (const string &entry : entries("/sys/class/thermal")) {
        string type = first_line("/sys/class/thermal/" + entry + "/type");
        std::replace(type.begin(), type.end(), '-', '_');
        if (is_numbered_entry(entry.c_str(), entry.size(), "thermal_zone") && type == name) {
            zones.push_back("/sys/class/thermal/" + entry + "/temp");
        }
    }
    return zones;
}

lasting_name lasting_name_of(const string &resolved);

lasting_name zone_chip_problem(const std::vector<string> &zones) {
    string forms;
    for (const string &zone : zones) {
        string resolved;
        string why;
        resolve(zone, &resolved, &why);
        const lasting_name name = lasting_name_of(resolved);
        forms += "\n  " + (name.name.empty() ? zone + " (" + name.problem + ")" : name.name);
    }
    return {"", "it is a thermal zone's chip input, which the kernel numbers in the order the "
                "zones registered, and that need not last: build the zone's own lasting form:" +
                    forms};
}

// The name that lasts across reboots for a zone's temp or a chip's input,
// proven.
lasting_name lasting_name_of(const string &resolved) {
    const string folder = folder_of(resolved);
    if (is_zone_temp(resolved)) {
        for (const string &entry : entries("/sys/devices")) {
            if (starts_with(entry, "LNXSYSTM:")) {
                const string acpi = acpi_device_of("/sys/devices/" + entry, folder);
                if (!acpi.empty()) {
                    return proven(acpi + "/thermal_zone/temp", resolved);
                }
            }
        }
        const string type = first_line(folder + "/type");
        const string why = unbuildable(type);
        return why.empty() ? proven(zone_form_prefix + type, resolved)
                           : lasting_name{"", "its type '" + type + "' cannot be built in: " + why};
    }
    if (!is_chip_input(resolved)) {
        return {"", "it is neither a thermal zone's temp nor a hwmon chip's tempN_input"};
    }
    const std::vector<string> zones = zones_of_chip(folder);
    if (!zones.empty()) {
        return zone_chip_problem(zones);
    }
    const string label = label_beside(resolved);
    const string chip = first_line(folder + "/name");
    string name;
    if (starts_with(resolved, "/sys/devices/") && !starts_with(resolved, "/sys/devices/virtual/")) {
        // Each number the kernel hands out at a boot made a `*`: hwmonN, and
        // an NVMe drive's nvmeN under its PCI folder's nvme/.
        string parent;
        for (size_t at = 1; at <= resolved.size();) {
            const size_t end = std::min(resolved.find('/', at), resolved.size());
            const string entry = resolved.substr(at, end - at);
            const bool chip_entry = is_numbered_entry(entry.c_str(), entry.size(), "hwmon");
            const bool nvme =
                parent == "nvme" && is_numbered_entry(entry.c_str(), entry.size(), "nvme");
            name += "/" + (chip_entry ? string("hwmon*") : nvme ? string("nvme*") : entry);
            parent = entry;
            at = end + 1;
        }
    } else if (const string why = unbuildable(chip); !why.empty()) {
        return {"", "its chip's name '" + chip + "' cannot be built in: " + why};
    } else {
        name = chip_form_prefix + chip + "/" + name_of(resolved);
    }
    if (!label.empty()) {
        if (const string why = unbuildable(label); !why.empty()) {
            return {"", "its label '" + label + "' cannot be built in: " + why};
        }
        name += "=" + label;
    }
    return proven(name, resolved);
}

// What a zone's temp or a chip's input is, and how likely the CPU's: rank
// 1 (best) to 7, 0 for one not known to be; `why` words a pick.  From the
// kernel's pages for coretemp, k10temp and x86_pkg_temp_thermal, the
// int340x driver (whose processor thermal device's zone takes its ACPI
// device's name, B0D4 or TCPU) and the boards' device trees.
struct description {
    string words;
    int rank = 0;
    string why;
};

bool soc_zone(const string &type) {
    if (type == "soc-thermal" || type == "package-thermal") {
        return true;
    }
    // cpu-thermal, cpu_thermal, cpu0-thermal, cpu-0-thermal, ...
    size_t at = 3;
    at += at < type.size() && (type[at] == '-' || type[at] == '_') &&
          isdigit(static_cast<unsigned char>(type[at + 1])) != 0;
    while (at < type.size() && isdigit(static_cast<unsigned char>(type[at])) != 0) {
        ++at;
    }
    return starts_with(type, "cpu") && type.size() == at + 8 &&
           (type[at] == '-' || type[at] == '_') && type.compare(at + 1, 7, "thermal") == 0;
}

description describe(const string &resolved) {
    if (is_zone_temp(resolved)) {
        const string type = first_line(folder_of(resolved) + "/type");
        description d{"type " + type};
        if (type == "x86_pkg_temp") {
            d = {d.words, 5, "the zone of the processor package's own sensor"};
        } else if (type == "B0D4" || type == "TCPU") {
            d = {d.words, 6, "the zone of Intel's processor thermal device"};
        } else if (soc_zone(type)) {
            d = {d.words, 7, "the zone the board's device tree names for the SoC"};
        }
        return d;
    }
    if (!is_chip_input(resolved)) {
        return {starts_with(resolved, "/sys/") ? "a file in sysfs" : "a file"};
    }
    const string chip = first_line(folder_of(resolved) + "/name");
    const string label = label_beside(resolved);
    description d{"chip " + chip + (label.empty() ? "" : ", label " + label)};
    if (chip == "coretemp" && starts_with(label, "Package id ")) {
        d = {d.words, 1, "coretemp's package sensor, the whole processor's"};
    } else if (chip == "k10temp" && label == "Tdie") {
        d = {d.words, 2, "k10temp's Tdie, the die's own temperature"};
    } else if (chip == "k10temp" && label == "Tctl") {
        d = {d.words, 3,
             "k10temp's Tctl, the control temperature, as there is no Tdie here; on some "
             "processors it reads 20 or 27 degrees above the die, and configure cannot tell "
             "whether this is one"};
    } else if (chip == "coretemp" && starts_with(label, "Core ")) {
        d = {d.words, 4, "coretemp's first core, as there is no package sensor here"};
    }
    return d;
}

// The machine's sensors, listed once for the pick, the advice and the
// warnings: the likely CPU sensors first, best first, then by number.
struct machine_sensor {
    string path; // its class path
    string resolved;
    description about;
    lasting_name name;
};

std::vector<machine_sensor> survey() {
    std::vector<string> paths;
    for (const string &zone : entries("/sys/class/thermal")) {
        if (is_zone_temp("/sys/class/thermal/" + zone + "/temp")) {
            paths.push_back("/sys/class/thermal/" + zone + "/temp");
        }
    }
    for (const string &chip : entries("/sys/class/hwmon")) {
        for (const string &input : entries("/sys/class/hwmon/" + chip)) {
            paths.push_back("/sys/class/hwmon/" + chip + "/" + input);
        }
    }
    std::vector<machine_sensor> sensors;
    for (const string &path : paths) {
        string resolved;
        string why;
        struct stat status {};
        if (!(is_zone_temp(path) || is_chip_input(path)) || !resolve(path, &resolved, &why) ||
            stat((root + resolved).c_str(), &status) != 0 ||
            (is_chip_input(path) && !zones_of_chip(folder_of(resolved)).empty())) {
            continue; // a zone's chip input is its zone, listed already
        }
        sensors.push_back({path, resolved, describe(resolved), lasting_name_of(resolved)});
    }
    std::sort(sensors.begin(), sensors.end(), [](const machine_sensor &a, const machine_sensor &b) {
        const int x = a.about.rank == 0 ? 99 : a.about.rank;
        const int y = b.about.rank == 0 ? 99 : b.about.rank;
        const string &p = a.name.name.empty() ? a.path : a.name.name;
        const string &q = b.name.name.empty() ? b.path : b.name.name;
        return x != y ? x < y : natural_less(p, q);
    });
    return sensors;
}

const machine_sensor *best_cpu(const std::vector<machine_sensor> &sensors) {
    for (const machine_sensor &sensor : sensors) {
        if (sensor.about.rank > 0 && !sensor.name.name.empty()) {
            return &sensor;
        }
    }
    return nullptr;
}

string advice(const std::vector<machine_sensor> &sensors) {
    if (sensors.empty()) {
        return "This machine has no thermal zone and no hwmon temperature input.";
    }
    string list;
    for (const machine_sensor &s : sensors) {
        list += "\n  " + (s.name.name.empty() ? s.path : s.name.name) + "  (" +
                (s.name.name.empty() ? "" : "today " + s.path + ": ") + s.about.words +
                (s.about.rank > 0 ? ", likely the CPU" : "") +
                (s.name.name.empty() ? "; no lasting name: " + s.name.problem : "") + ")";
    }
    const machine_sensor *cpu = best_cpu(sensors);
    return string("This machine's sensors, in names that last across reboots, ") +
           (cpu != nullptr ? "the likely CPU sensors first:" : "none known to be the CPU's:") +
           list + "\nTo build for one of them, name it in SENSOR_PATH" +
           (cpu != nullptr ? ", for instance:\n  cmake -B build '-DSENSOR_PATH=" + cpu->name.name +
                                 "'\nor give -DSENSOR_PATH=cpu for the first"
                           : ".");
}

struct choice {
    string name;
    string why; // why this name, in the status line
    bool picked = false;
};

// Why a name's file holds no temperature, as a run would judge it; "" where
// it holds one, and `unreadable` where it cannot be read now.  A folder, a
// FIFO or a device is refused unopened, so that configure never blocks.
string temperature_problem(const string &path, string *unreadable) {
    struct stat status {};
    if (stat((root + path).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return S_ISDIR(status.st_mode) ? "is a folder, not a sensor file"
               : S_ISFIFO(status.st_mode)
                   ? "is a FIFO, not a sensor file: configure would wait on it"
               : status.st_mode != 0 ? "is a device or a socket, not a sensor file"
                                     : "";
    }
    sensor_text text{};
    const char *reason = read_sensor_text((root + path).c_str(), &text);
    if (reason != nullptr) {
        *unreadable = strcmp(reason, "empty file") == 0 ? "" : reason;
        return unreadable->empty() ? "is empty, not a temperature" : "";
    }
    string shown;
    for (size_t i = 0; i < std::min(text.length, sensor_text_max) && text.bytes[i] != '\n'; ++i) {
        const auto c = static_cast<unsigned char>(text.bytes[i]);
        char escaped[8];
        snprintf(escaped, sizeof escaped, c < 0x20 || c >= 0x7f ? "\\%03o" : "%c", c);
        shown += escaped;
    }
    int millidegrees = 0;
    reason = parse_millidegrees(&text, &millidegrees);
    return reason == nullptr ? ""
           : strcmp(reason, "temperature out of range") == 0
               ? "holds " + shown + ", out of the range of a temperature"
               : "holds '" + shown + "', not a temperature in millidegrees";
}

// SENSOR_PATH=cpu: the best likely CPU sensor, or zone 7 as it is today.
int pick_cpu(const std::vector<machine_sensor> &sensors, choice *c) {
    c->picked = true;
    if (const machine_sensor *cpu = best_cpu(sensors)) {
        c->name = cpu->name.name;
        c->why = "picked for SENSOR_PATH=cpu: " + cpu->about.why;
        const auto as_good = std::count_if(sensors.begin(), sensors.end(), [&](const auto &s) {
            return s.about.rank == cpu->about.rank && !s.name.name.empty();
        });
        if (as_good > 1 && cpu->about.rank != 4) {
            c->why += ", the first of " + std::to_string(as_good) +
                      " as good (one for each "
                      "package, or die)";
        }
        return EXIT_SUCCESS;
    }
    for (const machine_sensor &s : sensors) {
        if (s.path == default_sensor && !s.name.name.empty()) {
            c->name = s.name.name;
            c->why = "taken for SENSOR_PATH=cpu as thermal zone 7 is today, since no sensor here "
                     "is known to be the CPU's";
            return EXIT_SUCCESS;
        }
    }
    return stop("SENSOR_PATH=cpu: configure finds no likely CPU sensor here, and no thermal zone "
                "7 with a lasting name.  " +
                advice(sensors));
}

// A name given by hand: a path is built as the lasting name of where it
// leads, when that is a numbered sysfs entry; a form as the best lasting
// name of the sensor it finds, with its input's label.
int choose_given(const std::vector<machine_sensor> &sensors, const string &setting, choice *c) {
    if (const char *problem = form_problem(setting.c_str())) {
        return stop("SENSOR_PATH=" + setting + ": " + problem +
                    ".  Name the sensor file from /, or by what lasts, as doc/sensors.md shows, "
                    "or give -DSENSOR_PATH=cpu to pick this machine's CPU sensor.");
    }
    c->name = setting;
    string resolved;
    string why;
    if (kind_of(setting.c_str()) == sensor_kind::file) {
        if (!resolve(setting, &resolved, &why)) {
            return stop("SENSOR_PATH=" + setting + " cannot be resolved: " + why + ".");
        }
        if (!is_numbered_path(resolved.c_str())) {
            c->name = starts_with(resolved, "/sys/") ? resolved : setting;
            return EXIT_SUCCESS;
        }
        struct stat status {};
        if (stat((root + resolved).c_str(), &status) != 0) {
            return stop("SENSOR_PATH=" + setting +
                        " does not exist on this machine, and its number could name another "
                        "sensor after any boot: configure cannot tell which sensor it is meant to "
                        "be.  " +
                        advice(sensors));
        }
    } else {
        answer found = answer::none;
        resolved = locate(setting, &found, &why);
        if (found == answer::several) {
            return stop("SENSOR_PATH=" + setting + " answers to more than one sensor here, and " +
                        "a run would refuse it: " + why + ".  " + advice(sensors));
        }
        if (resolved.empty()) {
            return EXIT_SUCCESS; // not on this machine: check_today warns
        }
    }
    string unreadable;
    if (const string problem = temperature_problem(resolved, &unreadable); !problem.empty()) {
        return stop("SENSOR_PATH=" + setting + " " + problem + " (" + describe(resolved).words +
                    ").  " + advice(sensors));
    }
    const lasting_name name = lasting_name_of(resolved);
    if (name.name.empty()) {
        return stop("SENSOR_PATH=" + setting + " has no name that lasts across reboots: " +
                    name.problem + ".  " + advice(sensors));
    }
    c->name = name.name;
    if (form_length(name.name.c_str()) != form_length(setting.c_str()) ||
        name.name.compare(0, form_length(setting.c_str()), setting, 0,
                          form_length(setting.c_str())) != 0) {
        c->why = "built as " + name.name + ", since " + setting +
                 (kind_of(setting.c_str()) == sensor_kind::file
                      ? " is numbered, and its number can pass to another sensor at any boot"
                      : " names it by type or name alone, and a twin in its place would be read");
    }
    return EXIT_SUCCESS;
}

// What a whole name reads after a reboot, for the manual page and the
// package.
string after_boot(const string &name) {
    const string label = label_of(name.c_str());
    const string with_label = label.empty() ? "" : ", whose label still says " + label;
    switch (kind_of(name.c_str())) {
    case sensor_kind::zone_type:
        return "the one thermal zone of type " + name.substr(13) +
               ", whatever its number.  Where there is none, or more than one, it fails, naming "
               "them.  Were its zone gone and another of that type in its place, it would read "
               "that one";
    case sensor_kind::chip_name:
        return "the input of the one hwmon chip named in " +
               name.substr(0, form_length(name.c_str())) + with_label +
               ", whatever its number.  Where there is none, or more than one, it fails, naming "
               "them.  Were its chip gone and another such in its place, it would read that one";
    case sensor_kind::device:
        return "the input of the one chip in its device's folder" + with_label +
               ", whatever numbers the kernel gives it (each `*`).  Where the device has no chip "
               "(its driver not loaded), or more than one, it fails";
    case sensor_kind::file:
        break;
    }
    return name == default_sensor ? "thermal zone 7 by its number, whichever sensor the kernel "
                                    "gives that number at a boot"
                                  : "the file as it is named, which can go missing, but not pass "
                                    "to another sensor";
}

// What the chosen name stands for today, checked as a run would read it,
// and the answers.
int check_today(const std::vector<machine_sensor> &sensors, const string &setting,
                const choice &c) {
    answer found = answer::none;
    string why;
    const string today = locate(c.name, &found, &why);
    if (found == answer::several) {
        return stop("SENSOR_PATH=" + setting + " answers to more than one sensor here, and a " +
                    "run would refuse it: " + why + ".  " + advice(sensors));
    }
    const machine_sensor *cpu = best_cpu(sensors);
    const description about = describe(today);
    const string shown = starts_with(today, "/sys/") ? class_path(today) : c.name;
    string status = "zone-temp: reads " + c.name;
    if (today.empty()) {
        warn("zone-temp builds for " + c.name + ", which is not on this machine (" + why +
             "): a run here reports it missing.  " + advice(sensors));
    } else {
        string unreadable;
        if (const string problem = temperature_problem(today, &unreadable); !problem.empty()) {
            return stop("SENSOR_PATH=" + setting + " " + problem + " (" + about.words + ").  " +
                        advice(sensors));
        }
        if (!unreadable.empty()) {
            warn("The sensor file " + shown + " cannot be read now: " + unreadable +
                 ".  zone-temp builds for it all the same, and reports that reason whenever a "
                 "run cannot read it.");
        }
        status += " (" + (shown == c.name ? "" : "today " + shown + ": ") + about.words +
                  (about.rank > 0 ? ", likely the CPU" : "") + ")";
    }
    if (!c.why.empty()) {
        status += ", " + c.why;
    }
    if (setting.empty()) {
        status += ", the default: thermal zone 7 by its number, which can pass to another sensor "
                  "at a boot; -DSENSOR_PATH=cpu builds for this machine's CPU sensor";
    } else if (!today.empty() && about.rank == 0 && !c.picked && cpu != nullptr) {
        status += "; the likely CPU sensor here is " + cpu->name.name + " (-DSENSOR_PATH=cpu)";
    }
    const sensor_kind kind = kind_of(c.name.c_str());
    if (!today.empty() && (kind == sensor_kind::zone_type || kind == sensor_kind::chip_name)) {
        warn(c.name + " names its sensor by " + (kind == sensor_kind::zone_type ? "type" : "name") +
             " alone: were it gone at a boot and a twin in its place, a run would read the twin.");
    }
    const string &leads_to = today.empty() ? c.name : today;
    const string what = is_zone_temp(leads_to) || kind == sensor_kind::zone_type ? "thermal_zone"
                        : is_chip_input(leads_to) || kind != sensor_kind::file   ? "hwmon_sensor"
                                                                                 : "sensor_file";
    const bool written =
        write_answer("status", status) && write_answer("today", today.empty() ? "" : shown) &&
        write_answer("name", c.name) && write_answer("picked", c.picked ? "yes" : "no") &&
        write_answer("cpu", about.rank > 0 ? "yes" : "no") && write_answer("kind", what) &&
        write_answer("after", after_boot(c.name));
    return written ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: zone-temp-sensors ROOT SETTING BUILT PICKED OUT\n");
        return 2;
    }
    root = strcmp(argv[1], "/") == 0 ? "" : argv[1];
    char buffer[PATH_MAX];
    real_root = root.empty() || realpath(root.c_str(), buffer) == nullptr ? "" : buffer;
    out_folder = argv[5];
    const string setting = argv[2];
    const std::vector<machine_sensor> sensors = survey();
    choice c;
    int status = EXIT_SUCCESS;
    if (setting.empty()) {
        c.name = default_sensor;
    } else if (setting == "cpu") {
        status = pick_cpu(sensors, &c);
    } else if (setting == argv[3]) {
        // What this tree built: exactly that, or refused; never a label or
        // a name that today's machine would give.
        c = {setting,
             strcmp(argv[4], "cpu") == 0 ? "picked for SENSOR_PATH=cpu by an earlier "
                                           "configure of this tree"
                                         : "",
             strcmp(argv[4], "cpu") == 0};
    } else {
        status = choose_given(sensors, setting, &c);
    }
    return status == EXIT_SUCCESS ? check_today(sensors, setting, c) : status;
}
