// SPDX-License-Identifier: MIT
// zone-temp-sensors ROOT SETTING BUILT PICKED OUT: configure's helper.  It
// decides which sensor a native build reads, from SETTING (SENSOR_PATH) and
// the machine under ROOT ("/" for this one), and proves each name it builds
// or advises with the run's own lookup (lookup.h).  BUILT is the name this
// tree built last, PICKED "cpu" where that was picked for cpu.  It answers
// facts in files in OUT: name, hint (an ACPI zone's device today), kind,
// picked, cpu (yes or no), today, status, warning1, ..., and error, where
// configure stops; configure builds in what they say as escaped data.

#include "lookup.h"

#include <algorithm>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <vector>

namespace {

using std::string;
using strings = std::vector<string>;

string root;      // as given, "" for this machine
string real_root; // as it resolves
string out_folder;
int warnings = 0;

bool write_answer(const string &name, const string &text) {
    FILE *file = fopen((out_folder + "/" + name).c_str(), "w");
    const bool written =
        file != nullptr && fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file == nullptr || fclose(file) != 0 || !written) {
        fprintf(stderr, "zone-temp-sensors: %s/%s: %s\n", out_folder.c_str(), name.c_str(),
                strerror(errno));
        return false;
    }
    return true;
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
        *resolved =
            string(buffer).substr(starts_with(buffer, real_root.c_str()) ? real_root.size() : 0);
        return true;
    }
    const size_t slash = path.rfind('/');
    if (errno != ENOENT || slash == 0 || slash == string::npos) {
        *why = strerror(errno);
        *resolved = path;
        return errno == ENOENT;
    }
    const bool found = resolve(path.substr(0, slash), resolved, why);
    *resolved = (*resolved == "/" ? "" : *resolved) + path.substr(slash);
    return found;
}

// A small attribute's first line, "" where it is missing or empty; false,
// with the kernel's reason, where it cannot be read (a folder, a file the
// configuring user may not read).
bool read_line(const string &path, string *line, string *why) {
    char bytes[4096];
    const ssize_t got = read_attribute(AT_FDCWD, (root + path).c_str(), bytes, sizeof bytes);
    *line = got > 0 ? string(bytes, static_cast<size_t>(got)) : "";
    line->resize(std::min(line->size(), line->find('\n')));
    if (got < 0) {
        *why = strerror(static_cast<int>(-got));
    }
    return got >= 0;
}

string first_line(const string &path) {
    string line;
    string why;
    read_line(path, &line, &why);
    return line;
}

// Text with each run of digits compared as a number: hwmon2 before hwmon10.
bool natural_less(const string &a, const string &b) {
    return strverscmp(a.c_str(), b.c_str()) < 0;
}

// The entries of a folder, listed as a run lists them, in order.
strings entries(const string &folder) {
    strings names;
    list_folder((root + folder).c_str(), [&](int, const char *name) {
        if (name[0] != '.') {
            names.emplace_back(name);
        }
    });
    std::sort(names.begin(), names.end(), natural_less);
    return names;
}

bool is_numbered(const string &name, const char *prefix) {
    return is_numbered_entry(name.c_str(), name.size(), prefix);
}

// What sysfs holds is judged where the kernel puts it: under /sys, as the
// path resolves.
bool is_zone_temp(const string &path) {
    return starts_with(path, "/sys/") && name_of(path) == "temp" &&
           is_numbered(name_of(folder_of(path)), "thermal_zone");
}

bool is_chip_input(const string &path) {
    const string input = name_of(path);
    return starts_with(path, "/sys/") && is_numbered(name_of(folder_of(path)), "hwmon") &&
           is_input_file(input.c_str(), input.size());
}

// The kernel's class link to a zone's temp or a chip's input, which says
// its number today; any other path as it is.
string class_path(const string &resolved) {
    const string entry = name_of(folder_of(resolved));
    return is_zone_temp(resolved)    ? "/sys/class/thermal/" + entry + "/temp"
           : is_chip_input(resolved) ? "/sys/class/hwmon/" + entry + "/" + name_of(resolved)
                                     : resolved;
}

string label_file(const string &input) {
    return input.substr(0, input.size() - 6) + "_label";
}

// sysfs is one file system however often and wherever it is mounted: a
// path outside /sys that reaches it (its file system sysfs, or that of the
// mount at /sys/devices) is the same file as /sys and some tail of it, and
// is judged as that.  "" where no such place is found; a path that does not
// reach sysfs, as it is.
string sysfs_place(const string &path) {
    string reached = path;
    struct stat own {};
    while (stat((root + reached).c_str(), &own) != 0 && reached.size() > 1) {
        reached = folder_of(reached);
    }
    struct statfs system {};
    struct stat devices {};
    struct stat top {};
    const bool sysfs =
        (statfs((root + reached).c_str(), &system) == 0 && system.f_type == 0x62656572) ||
        (stat((root + "/sys/devices").c_str(), &devices) == 0 &&
         stat((root + "/").c_str(), &top) == 0 && devices.st_dev != top.st_dev &&
         own.st_dev == devices.st_dev);
    if (starts_with(path, "/sys/") || !sysfs) {
        return path;
    }
    for (size_t at = reached.find('/', 1); at != string::npos; at = reached.find('/', at + 1)) {
        const string place = "/sys" + reached.substr(at);
        struct stat other {};
        if (stat((root + place).c_str(), &other) == 0 && other.st_dev == own.st_dev &&
            other.st_ino == own.st_ino) {
            return place + path.substr(reached.size());
        }
    }
    return "";
}

// Why a type, a name or a label cannot be built in: a run compares the
// attribute whole, reading at most 255 bytes; CMake's lists split at `;`.
string unbuildable(const string &what, const string &text) {
    const auto control = std::find_if(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ';';
    });
    const string why = text.empty()            ? "it is empty"
                       : text.size() > 255     ? "it is longer than the 255 bytes a run compares"
                       : control == text.end() ? ""
                       : *control == ';'       ? "it holds a `;`"
                                               : "it holds a control character";
    return why.empty() ? "" : what + " '" + text + "' cannot be built in: " + why;
}

// The file a name stands for today, as a run finds it: "" where it finds
// none or more than one, `found` says which and `why` why.  An ACPI zone's
// device today, for the run to try first, in `hint`.
string locate(const string &name, answer *found, string *why, string *hint = nullptr) {
    const sensor_name sensor{name.c_str(), root.c_str(), ""};
    char path[PATH_MAX];
    char words[320];
    const lookup_result result = locate_sensor(sensor, path, words, sizeof words);
    struct stat status {};
    string resolved;
    *found = result.found;
    if (result.found == answer::one && stat(path, &status) != 0) {
        *found = answer::none;
        *why = strerror(errno);
    } else if (result.found != answer::one) {
        *why = result.reason;
    }
    if (*found == answer::one && hint != nullptr &&
        kind_of(name.c_str()) == sensor_kind::acpi_zone) {
        *hint = name_of(folder_of(folder_of(path)));
    }
    return *found == answer::one && resolve(path + root.size(), &resolved, why) ? resolved : "";
}

// A name proven to stand for the sensor at `resolved`: the run's lookup
// finds that file and no other.  Else its problem, and no name.
struct lasting_name {
    string name;
    string problem;
};

lasting_name proven(const string &name, const string &resolved) {
    answer found = answer::none;
    string why;
    const string today = locate(name, &found, &why);
    if (found == answer::several) {
        return {"", name + " answers to more than one sensor here: " + why};
    }
    return today == resolved ? lasting_name{name, ""}
                             : lasting_name{"", name + " does not find it: " + why + today};
}

// An ACPI zone by its device's namespace path, the firmware's own name for
// it, which a BIOS update that numbers the devices anew leaves alone: the
// ACPI thermal driver links its device's `thermal_zone` to the zone.  No
// name and no problem where the zone has no ACPI device with a path.
lasting_name acpi_name_of(const string &resolved) {
    const string devices = "/sys/bus/acpi/devices/";
    for (const string &entry : entries(devices)) {
        string zone;
        string path;
        string why;
        if (!is_numbered(entry, acpi_zone_device) ||
            !resolve(devices + entry + "/thermal_zone", &zone, &why) ||
            zone != folder_of(resolved)) {
            continue;
        }
        if (!read_line(devices + entry + "/path", &path, &why)) {
            return {"", "its ACPI device's path cannot be read: " + why};
        }
        why = path.empty() ? "" : unbuildable("its ACPI device's path", path);
        return path.empty()  ? lasting_name{"", ""}
               : why.empty() ? proven(acpi_prefix + path, resolved)
                             : lasting_name{"", why};
    }
    return {"", ""};
}

// The zones of a chip that thermal_hwmon made: it names a zone's chip after
// the zone's type, "-" made "_", under the first zone of that type, or under
// /sys/devices/virtual/hwmon on older kernels.
strings zones_of_chip(const string &chip) {
    strings zones;
    string name = first_line(chip + "/name");
    std::replace(name.begin(), name.end(), '_', '-');
    for (const string &zone : entries("/sys/class/thermal")) {
        string type = first_line("/sys/class/thermal/" + zone + "/type");
        std::replace(type.begin(), type.end(), '_', '-');
        if ((starts_with(chip, "/sys/devices/virtual/thermal/") ||
             starts_with(chip, "/sys/devices/virtual/hwmon/")) &&
            is_numbered(zone, "thermal_zone") && type == name) {
            zones.push_back("/sys/class/thermal/" + zone + "/temp");
        }
    }
    return zones;
}

// Why a chip input's label cannot tell it apart: it cannot be read, or
// another input of the chip has it too.  Its label in `label`.
string label_problem(const string &input, string *label) {
    string why;
    if (!read_line(label_file(input), label, &why)) {
        return "its label " + name_of(label_file(input)) + " cannot be read: " + why;
    }
    for (const string &entry : entries(folder_of(input))) {
        const string other = folder_of(input) + "/" + entry;
        if (!label->empty() && other != input && is_chip_input(other) &&
            first_line(label_file(other)) == *label) {
            return "its label '" + *label + "' is also " + entry +
                   "'s, so no name can tell the two apart";
        }
    }
    return label->empty() ? "" : unbuildable("its label", *label);
}

// The name that lasts across reboots for a zone's temp or a chip's input,
// proven.
lasting_name lasting_name_of(const string &resolved) {
    const string folder = folder_of(resolved);
    if (is_zone_temp(resolved)) {
        if (lasting_name acpi = acpi_name_of(resolved); !(acpi.name + acpi.problem).empty()) {
            return acpi;
        }
        const string type = first_line(folder + "/type");
        const string why = unbuildable("its type", type);
        return why.empty() ? proven(zone_prefix + type, resolved) : lasting_name{"", why};
    }
    if (!is_chip_input(resolved)) {
        return {"", "it is neither a thermal zone's temp nor a hwmon chip's tempN_input"};
    }
    // A zone's chip numbers its inputs in the order the zones registered,
    // which nothing in sysfs tells, unless there is one.
    const strings zones = zones_of_chip(folder);
    string zone_file;
    string unresolved; // why a zone did not resolve: it is listed all the same
    if (zones.size() == 1 && resolve(zones[0], &zone_file, &unresolved)) {
        return lasting_name_of(zone_file);
    }
    if (!zones.empty()) {
        string forms;
        for (const string &zone : zones) {
            resolve(zone, &zone_file, &unresolved);
            const lasting_name name = lasting_name_of(zone_file);
            forms += "\n  " + (name.name.empty() ? zone + " (" + name.problem + ")" : name.name);
        }
        return {"", "it is a thermal zone's chip input, which the kernel numbers in the order the "
                    "zones registered, and that need not last: build the zone's own lasting form:" +
                        forms};
    }
    string label;
    string name = chip_prefix + first_line(folder + "/name") + "/" + name_of(resolved);
    string why = unbuildable("its chip's name", first_line(folder + "/name"));
    if (starts_with(resolved, "/sys/devices/") && !starts_with(resolved, "/sys/devices/virtual/")) {
        // Each number the kernel hands out at a boot made a `*`: hwmonN, and
        // an NVMe drive's nvmeN in its PCI device's nvme/ folder.
        name.clear();
        why.clear();
        for (size_t at = 1, end = 0; at <= resolved.size(); at = end + 1) {
            end = std::min(resolved.find('/', at), resolved.size());
            const string entry = resolved.substr(at, end - at);
            const bool nvme = is_numbered(entry, "nvme") && name_of(name) == "nvme";
            name += "/" + (is_numbered(entry, "hwmon") ? "hwmon*" : nvme ? "nvme*" : entry);
        }
    }
    if (why.empty()) {
        why = label_problem(resolved, &label);
    }
    return why.empty() ? proven(name + "=" + label, resolved) : lasting_name{"", why};
}

// What a zone's temp or a chip's input is, and how likely the CPU's: `rank`
// 1 (best) to 7, 0 for one not known to be; `row` its line of cpu_sensors.
struct description {
    string words;
    int rank;
    int row;
};

// The likely CPU sensors, best first, as the kernel's pages for coretemp,
// k10temp and x86_pkg_temp_thermal, the int340x driver (whose processor
// thermal device's zone takes its ACPI name) and boards' device trees name
// them; a pattern matches the words of a description.  `many` says what
// several of one line are.
const struct {
    int rank;
    const char *pattern;
    const char *why;
    const char *many;
} cpu_sensors[] = {
    {1, "chip coretemp, label Package id *", "coretemp's package sensor, the whole processor's",
     "processor packages' sensors"},
    {2, "chip k10temp, label Tdie", "k10temp's Tdie, the die's own temperature",
     "k10temp chips' Tdie, one for each node"},
    {3, "chip k10temp, label Tctl",
     "k10temp's Tctl, the control temperature, as there is no Tdie here; on some processors it "
     "reads 20 or 27 degrees above the die, and configure cannot tell whether this is one",
     "k10temp chips' Tctl, one for each node"},
    {4, "chip coretemp, label Core *", "coretemp's first core, as there is no package sensor here",
     ""},
    {5, "type x86_pkg_temp", "the zone of the processor package's own sensor",
     "x86_pkg_temp zones, one for each package"},
    {6, "type B0D4", "the zone of Intel's processor thermal device", "B0D4 zones"},
    {6, "type TCPU", "the zone of Intel's processor thermal device", "TCPU zones"},
    {7, "type soc-thermal", "the zone the board's device tree names for the SoC",
     "soc-thermal zones"},
    {7, "type package-thermal", "the zone the board's device tree names for the SoC",
     "package-thermal zones"},
    {7, "type cpu*[-_]thermal", "the zone the board's device tree names for the CPU",
     "zones the board's device tree names for CPUs"},
};

description describe(const string &resolved) {
    description d{"a file", 0, -1};
    if (is_zone_temp(resolved)) {
        d.words = "type " + first_line(folder_of(resolved) + "/type");
    } else if (is_chip_input(resolved)) {
        const string label = first_line(label_file(resolved));
        d.words = "chip " + first_line(folder_of(resolved) + "/name") +
                  (label.empty() ? "" : ", label " + label);
    }
    for (int row = 0; d.rank == 0 && row < static_cast<int>(std::size(cpu_sensors)); ++row) {
        if (fnmatch(cpu_sensors[row].pattern, d.words.c_str(), 0) == 0) {
            d = {d.words, cpu_sensors[row].rank, row};
        }
    }
    return d;
}

// The machine's zones and chip inputs, the likely CPU sensors first, best
// first, then by number; a zone's chip input is its zone, listed already.
struct machine_sensor {
    string path; // its class path
    description about;
    lasting_name name;
};

std::vector<machine_sensor> survey() {
    std::vector<machine_sensor> sensors;
    auto add = [&](const string &path) {
        string resolved;
        string why;
        struct stat status {};
        if (resolve(path, &resolved, &why) && (is_zone_temp(resolved) || is_chip_input(resolved)) &&
            stat((root + resolved).c_str(), &status) == 0 &&
            (is_zone_temp(resolved) || zones_of_chip(folder_of(resolved)).empty())) {
            sensors.push_back({path, describe(resolved), lasting_name_of(resolved)});
        }
    };
    for (const string &zone : entries("/sys/class/thermal")) {
        add("/sys/class/thermal/" + zone + "/temp");
    }
    for (const string &chip : entries("/sys/class/hwmon")) {
        for (const string &input : entries("/sys/class/hwmon/" + chip)) {
            add("/sys/class/hwmon/" + chip + "/" + input);
        }
    }
    std::stable_sort(sensors.begin(), sensors.end(), [](const auto &a, const auto &b) {
        const int x = a.about.rank == 0 ? 99 : a.about.rank;
        const int y = b.about.rank == 0 ? 99 : b.about.rank;
        return x != y ? x < y : natural_less(a.name.name, b.name.name);
    });
    return sensors;
}

const machine_sensor *best_cpu(const std::vector<machine_sensor> &sensors) {
    const auto best = std::find_if(sensors.begin(), sensors.end(), [](const auto &s) {
        return s.about.rank > 0 && !s.name.name.empty();
    });
    return best == sensors.end() ? nullptr : &*best;
}

// The sensors to build for, in their lasting names, but the one at
// `refused`, which the same message refuses.
string advice(const std::vector<machine_sensor> &sensors, const string &refused = "") {
    if (sensors.empty()) {
        return "This machine has no thermal zone and no hwmon temperature input.";
    }
    const machine_sensor *cpu = best_cpu(sensors);
    cpu = cpu != nullptr && cpu->path == refused ? nullptr : cpu;
    string text =
        string("This machine's sensors, in names that last across reboots, ") +
        (cpu != nullptr ? "the likely CPU sensors first:" : "none known to be the CPU's:");
    for (const machine_sensor &s : sensors) {
        if (s.path == refused) {
            continue;
        }
        text += "\n  " + (s.name.name.empty() ? s.path : s.name.name) + "  (" +
                (s.name.name.empty() ? "" : "today " + s.path + ": ") + s.about.words +
                (s.about.rank > 0 ? ", likely the CPU" : "") +
                (s.name.name.empty() ? "; no lasting name: " + s.name.problem : "") + ")";
    }
    return text + "\nTo build for one of them, name it in SENSOR_PATH" +
           (cpu == nullptr ? "."
                           : ", for instance:\n  cmake -B build '-DSENSOR_PATH=" + cpu->name.name +
                                 "'\nor give -DSENSOR_PATH=cpu for the first");
}

// Why a file holds no temperature, as a run would judge it; "" where it
// holds one, and `unreadable` says why it cannot be read now, or holds no
// valid temperature now.  Only a regular file is opened, so that configure
// never waits on a FIFO.
string temperature_problem(const string &path, string *unreadable) {
    struct stat status {};
    if (stat((root + path).c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return S_ISDIR(status.st_mode) ? "is a folder, not a sensor file"
                                       : "is a FIFO, a socket or a device, not a sensor file";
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
    if (reason == no_valid_temperature) {
        *unreadable = "it holds " + shown + ", " + reason;
    }
    return reason == nullptr || reason == no_valid_temperature ? ""
           : strcmp(reason, "temperature out of range") == 0
               ? "holds " + shown + ", out of the range of a temperature"
               : "holds '" + shown + "', not a temperature in millidegrees";
}

struct choice {
    string name;
    string why; // why this name, in the status line
    bool picked;
};

// SENSOR_PATH=cpu: the best likely CPU sensor, or zone 7 as it is today.
int pick_cpu(const std::vector<machine_sensor> &sensors, choice *c) {
    if (const machine_sensor *cpu = best_cpu(sensors)) {
        const auto as_good = std::count_if(sensors.begin(), sensors.end(), [&](const auto &s) {
            return s.about.row == cpu->about.row && !s.name.name.empty();
        });
        *c = {cpu->name.name,
              "picked for SENSOR_PATH=cpu: " + string(cpu_sensors[cpu->about.row].why), true};
        if (as_good > 1 && *cpu_sensors[cpu->about.row].many != '\0') {
            c->why += ", the first by number of " + std::to_string(as_good) + " " +
                      cpu_sensors[cpu->about.row].many;
        }
        return EXIT_SUCCESS;
    }
    const auto zone7 = std::find_if(sensors.begin(), sensors.end(), [](const auto &s) {
        return s.path == default_sensor && !s.name.name.empty();
    });
    if (zone7 != sensors.end()) {
        *c = {zone7->name.name,
              "taken for SENSOR_PATH=cpu as thermal zone 7 is today, since no sensor here is "
              "known to be the CPU's",
              true};
        return EXIT_SUCCESS;
    }
    return stop("SENSOR_PATH=cpu: configure finds no likely CPU sensor here, and no thermal zone "
                "7 with a lasting name.  " +
                advice(sensors));
}

// A chip's form typed with a label its input does not have: refused,
// naming the label there, which a setting left unquoted loses at a space.
int wrong_label(const string &setting) {
    const string form = setting.substr(0, form_length(setting.c_str()));
    answer found = answer::none;
    string why;
    const string input = locate(form, &found, &why);
    if (input.empty()) {
        return EXIT_SUCCESS;
    }
    const string label = first_line(label_file(input));
    return stop("SENSOR_PATH=" + setting + ": its input's label here is '" + label + "', not '" +
                label_of(setting.c_str()) +
                "'.  Quote the whole setting, as in\n  cmake -B build '-DSENSOR_PATH=" + form +
                "=" + label + "'");
}

// A name given by hand: a path that leads to a numbered sysfs entry, and a
// form, are built as the best lasting name of the sensor they find; a
// chip's form that finds it alone, where that has none, as given.
int choose_given(const std::vector<machine_sensor> &sensors, const string &setting, choice *c) {
    if (const char *problem = form_problem(setting.c_str())) {
        return stop("SENSOR_PATH=" + setting + ": " + problem +
                    ".  Name the sensor file from /, or by what lasts, as doc/sensors.md shows, "
                    "or give -DSENSOR_PATH=cpu to pick this machine's CPU sensor.");
    }
    *c = {setting, "", false};
    const bool path = kind_of(setting.c_str()) == sensor_kind::file;
    answer found = answer::none;
    string resolved;
    string why;
    if (path && !resolve(setting, &resolved, &why)) {
        return stop("SENSOR_PATH=" + setting + " cannot be resolved: " + why + ".");
    }
    if (path && (resolved = sysfs_place(resolved)).empty()) {
        return stop("SENSOR_PATH=" + setting +
                    " reaches sysfs through another mount of it, where configure cannot tell "
                    "which sensor it is: name it under /sys, or by what lasts, as doc/sensors.md "
                    "shows.");
    }
    if (path && !is_numbered_path(resolved.c_str())) {
        c->name = starts_with(resolved, "/sys/") || hides_where_it_leads(setting.c_str()) ? resolved
                                                                                          : setting;
        return EXIT_SUCCESS;
    }
    struct stat status {};
    if (path && stat((root + resolved).c_str(), &status) != 0) {
        return stop("SENSOR_PATH=" + setting +
                    " does not exist on this machine, and its number could name another sensor "
                    "after any boot: configure cannot tell which sensor it is meant to be.  " +
                    advice(sensors));
    }
    if (!path && (resolved = locate(setting, &found, &why)).empty()) {
        // Checked with what it stands for today.
        return has_label_part(setting.c_str()) ? wrong_label(setting) : EXIT_SUCCESS;
    }
    string unreadable;
    const string problem = temperature_problem(resolved, &unreadable);
    lasting_name name = lasting_name_of(resolved);
    string label;
    if (name.name.empty() && kind_of(setting.c_str()) == sensor_kind::chip_name &&
        zones_of_chip(folder_of(resolved)).empty() && label_problem(resolved, &label).empty()) {
        const lasting_name given =
            proven(setting.substr(0, form_length(setting.c_str())) + "=" + label, resolved);
        name = given.name.empty() ? name : given;
    }
    if (!problem.empty() || name.name.empty()) {
        return stop("SENSOR_PATH=" + setting + " " +
                    (problem.empty() ? "has no name that lasts across reboots: " + name.problem
                                     : problem + " (" + describe(resolved).words + ")") +
                    ".  " + advice(sensors, class_path(resolved)));
    }
    const size_t form = form_length(setting.c_str());
    c->name = name.name;
    if (name.name.compare(0, form_length(name.name.c_str()), setting, 0, form) != 0) {
        c->why = "built as " + name.name + ", since " + setting +
                 (path ? " is numbered, and its number can pass to another sensor at any boot"
                       : " names it by what can pass to another sensor, and a twin in its place "
                         "would be read");
    }
    return EXIT_SUCCESS;
}

// What configure says of a name that gives its sensor's type or chip name
// alone: a warning where a name that tells it apart exists, else a word.
string by_type_alone(const string &name, const string &today) {
    const sensor_kind kind = kind_of(name.c_str());
    if (today.empty() || (kind != sensor_kind::zone_type && kind != sensor_kind::chip_name)) {
        return "";
    }
    const char *what = kind == sensor_kind::zone_type ? "type" : "chip's name";
    const lasting_name better = lasting_name_of(today);
    if (better.name.empty() || kind_of(better.name.c_str()) == kind) {
        return string(", by its ") + what + " alone, as nothing here tells it apart more";
    }
    warn(name + " names its sensor by its " + what +
         " alone: were it gone at a boot and a twin in its place, a run would read the twin.  " +
         better.name + " tells it apart.");
    return "";
}

// The kind of a name, as configure's words for it are kept.
const char *kind_answer(const string &setting, const string &name) {
    const char *kinds[] = {"file", "device", "zone_type", "acpi_zone", "chip_name"};
    return setting.empty() ? "default" : kinds[static_cast<int>(kind_of(name.c_str()))];
}

// What the chosen name stands for today, checked as a run would read it,
// and the answers.
int check_today(const std::vector<machine_sensor> &sensors, const string &setting,
                const choice &c) {
    answer found = answer::none;
    string why;
    string hint;
    const string today = locate(c.name, &found, &why, &hint);
    if (found == answer::several) {
        return stop("SENSOR_PATH=" + setting + " answers to more than one sensor here, and a " +
                    "run would refuse it: " + why + ".  " + advice(sensors));
    }
    const description about = describe(today);
    const string shown = starts_with(today, "/sys/") ? class_path(today) : c.name;
    string status = "zone-temp: reads " + c.name;
    string unreadable;
    const string problem = today.empty() ? "" : temperature_problem(today, &unreadable);
    if (!problem.empty()) {
        return stop((setting.empty() ? c.name : "SENSOR_PATH=" + setting) + " " + problem + " (" +
                    about.words + ").  " + advice(sensors, shown));
    }
    if (today.empty() && setting.empty()) {
        status += ", the default, which is not on this machine (" + why +
                  "): a run here reports it missing.  -DSENSOR_PATH=cpu builds for this "
                  "machine's CPU sensor";
    } else if (today.empty()) {
        warn("zone-temp builds for " + c.name + ", which is not on this machine (" + why +
             "): a run here reports it missing.  " + advice(sensors));
    } else {
        status += " (" + (shown == c.name ? "" : "today " + shown + ": ") + about.words +
                  (about.rank > 0 ? ", likely the CPU" : "") + ")";
    }
    if (!unreadable.empty()) {
        warn("The sensor file " + shown + " cannot be read now: " + unreadable +
             ".  zone-temp builds for it all the same, and reports that reason whenever a run "
             "cannot read it.");
    }
    status += (c.why.empty() ? "" : ", " + c.why) + by_type_alone(c.name, today);
    const machine_sensor *cpu = best_cpu(sensors);
    if (setting.empty() && !today.empty()) {
        status += ", the default: thermal zone 7 by its number, which can pass to another sensor "
                  "at a boot; -DSENSOR_PATH=cpu builds for this machine's CPU sensor";
    } else if (!today.empty() && about.rank == 0 && !c.picked && cpu != nullptr) {
        status += "; the likely CPU sensor here is " + cpu->name.name + " (-DSENSOR_PATH=cpu)";
    }
    const std::pair<const char *, string> answers[] = {{"status", status},
                                                       {"today", today.empty() ? "" : shown},
                                                       {"name", c.name},
                                                       {"hint", hint},
                                                       {"picked", c.picked ? "cpu" : ""},
                                                       {"kind", kind_answer(setting, c.name)},
                                                       {"cpu", about.rank > 0 ? "yes" : "no"}};
    for (const auto &[file, text] : answers) {
        if (!write_answer(file, text)) {
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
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
    const bool picked = strcmp(argv[4], "cpu") == 0;
    const std::vector<machine_sensor> sensors = survey();
    choice c{default_sensor, "", false};
    int status = EXIT_SUCCESS;
    if (setting == "cpu") {
        status = pick_cpu(sensors, &c);
    } else if (!setting.empty() && setting == argv[3]) {
        // What this tree built: exactly that, or refused; never a label or
        // a name that today's machine would give.
        c = {setting,
             picked ? "picked for SENSOR_PATH=cpu by an earlier configure of this tree" : "",
             picked};
    } else if (!setting.empty()) {
        status = choose_given(sensors, setting, &c);
    }
    return status == EXIT_SUCCESS ? check_today(sensors, setting, c) : status;
}
