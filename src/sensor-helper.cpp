// SPDX-License-Identifier: MIT
// zone-temp-sensors ROOT SETTING BUILT PICKED OUT: configure's helper.  It
// decides which sensor a native build reads, from SETTING (SENSOR_PATH) and
// the machine under ROOT ("/" for this one), and proves each name it builds
// or advises with the run's own lookup (lookup.h).  BUILT is the name this
// tree built last, PICKED "cpu" where that was picked for cpu.  It answers in
// files in OUT: name, picked, cpu (yes or no), kind, after (what a run reads
// after a reboot), today, status, warning1, ..., and error, where configure
// stops; configure builds in what they say as escaped data.

#include "lookup.h"

#include <algorithm>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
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

// The first line of a small attribute, or "".
string first_line(const string &path) {
    const int file = open((root + path).c_str(), O_RDONLY | O_NONBLOCK);
    char bytes[4096];
    const ssize_t got = file < 0 ? -1 : read(file, bytes, sizeof bytes);
    if (file >= 0) {
        close(file);
    }
    const string line = got > 0 ? string(bytes, static_cast<size_t>(got)) : "";
    return line.substr(0, line.find('\n'));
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

bool is_zone_temp(const string &path) {
    return name_of(path) == "temp" && is_numbered(name_of(folder_of(path)), "thermal_zone");
}

bool is_chip_input(const string &path) {
    const string input = name_of(path);
    return is_numbered(name_of(folder_of(path)), "hwmon") && input.size() > 10 &&
           input.compare(input.size() - 6, 6, "_input") == 0 &&
           is_numbered(input.substr(0, input.size() - 6), "temp");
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
// none or more than one, `found` says which and `why` why.
string locate(const string &name, answer *found, string *why) {
    const sensor_name sensor{name.c_str(), root.c_str()};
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

// The ACPI device whose `thermal_zone` link, which the ACPI thermal driver
// keeps, leads to the zone's folder: a name that lasts.
string acpi_device_of(const string &folder, const string &zone) {
    struct stat status {};
    string resolved;
    string why;
    if (lstat((root + folder + "/thermal_zone").c_str(), &status) == 0 && S_ISLNK(status.st_mode) &&
        resolve(folder + "/thermal_zone", &resolved, &why) && resolved == zone) {
        return folder;
    }
    for (const string &entry : entries(folder)) {
        if (lstat((root + folder + "/" + entry).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            if (string found = acpi_device_of(folder + "/" + entry, zone); !found.empty()) {
                return found;
            }
        }
    }
    return "";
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

// The name that lasts across reboots for a zone's temp or a chip's input,
// proven.
lasting_name lasting_name_of(const string &resolved) {
    const string folder = folder_of(resolved);
    if (is_zone_temp(resolved)) {
        for (const string &entry : entries("/sys/devices")) {
            const string acpi = starts_with(entry, "LNXSYSTM:")
                                    ? acpi_device_of("/sys/devices/" + entry, folder)
                                    : "";
            if (!acpi.empty()) {
                return proven(acpi + "/thermal_zone/temp", resolved);
            }
        }
        const string type = first_line(folder + "/type");
        const string why = unbuildable("its type", type);
        return why.empty() ? proven(zone_prefix + type, resolved) : lasting_name{"", why};
    }
    if (!is_chip_input(resolved)) {
        return {"", "it is neither a thermal zone's temp nor a hwmon chip's tempN_input"};
    }
    // A zone's chip numbers its inputs in the order the zones registered,
    // which nothing in sysfs tells.
    if (const strings zones = zones_of_chip(folder); !zones.empty()) {
        string forms;
        for (const string &zone : zones) {
            string zone_file;
            resolve(zone, &zone_file, &forms);
            const lasting_name name = lasting_name_of(zone_file);
            forms += "\n  " + (name.name.empty() ? zone + " (" + name.problem + ")" : name.name);
        }
        return {"", "it is a thermal zone's chip input, which the kernel numbers in the order the "
                    "zones registered, and that need not last: build the zone's own lasting form:" +
                        forms};
    }
    const string label = label_beside(resolved);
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
    if (!label.empty() && why.empty()) {
        why = unbuildable("its label", label);
        name += "=" + label;
    }
    return why.empty() ? proven(name, resolved) : lasting_name{"", why};
}

// What a zone's temp or a chip's input is, and how likely the CPU's: `rank`
// 1 (best) to 7, 0 for one not known to be.
struct description {
    string words;
    int rank;
    string why; // why it would be picked
};

// The likely CPU sensors, best first, as the kernel's pages for coretemp,
// k10temp and x86_pkg_temp_thermal, the int340x driver (whose processor
// thermal device's zone takes its ACPI name) and boards' device trees name
// them; a pattern matches the words of a description.
const struct {
    int rank;
    const char *pattern;
    const char *why;
} cpu_sensors[] = {
    {1, "chip coretemp, label Package id *", "coretemp's package sensor, the whole processor's"},
    {2, "chip k10temp, label Tdie", "k10temp's Tdie, the die's own temperature"},
    {3, "chip k10temp, label Tctl",
     "k10temp's Tctl, the control temperature, as there is no Tdie here; on some processors it "
     "reads 20 or 27 degrees above the die, and configure cannot tell whether this is one"},
    {4, "chip coretemp, label Core *", "coretemp's first core, as there is no package sensor here"},
    {5, "type x86_pkg_temp", "the zone of the processor package's own sensor"},
    {6, "type B0D4", "the zone of Intel's processor thermal device"},
    {6, "type TCPU", "the zone of Intel's processor thermal device"},
    {7, "type soc-thermal", "the zone the board's device tree names for the SoC"},
    {7, "type package-thermal", "the zone the board's device tree names for the SoC"},
    {7, "type cpu*[-_]thermal", "the zone the board's device tree names for the CPU"},
};

description describe(const string &resolved) {
    description d{"a file", 0, ""};
    if (is_zone_temp(resolved)) {
        d.words = "type " + first_line(folder_of(resolved) + "/type");
    } else if (is_chip_input(resolved)) {
        const string label = label_beside(resolved);
        d.words = "chip " + first_line(folder_of(resolved) + "/name") +
                  (label.empty() ? "" : ", label " + label);
    }
    for (const auto &sensor : cpu_sensors) {
        if (d.rank == 0 && fnmatch(sensor.pattern, d.words.c_str(), 0) == 0) {
            d = {d.words, sensor.rank, sensor.why};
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
        if ((is_zone_temp(path) || is_chip_input(path)) && resolve(path, &resolved, &why) &&
            stat((root + resolved).c_str(), &status) == 0 &&
            (is_zone_temp(path) || zones_of_chip(folder_of(resolved)).empty())) {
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

string advice(const std::vector<machine_sensor> &sensors) {
    if (sensors.empty()) {
        return "This machine has no thermal zone and no hwmon temperature input.";
    }
    const machine_sensor *cpu = best_cpu(sensors);
    string text =
        string("This machine's sensors, in names that last across reboots, ") +
        (cpu != nullptr ? "the likely CPU sensors first:" : "none known to be the CPU's:");
    for (const machine_sensor &s : sensors) {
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
// holds one, and `unreadable` says why it cannot be read now.  Only a
// regular file is opened, so that configure never waits on a FIFO.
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
    return reason == nullptr ? ""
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
            return s.about.rank == cpu->about.rank && !s.name.name.empty();
        });
        *c = {cpu->name.name, "picked for SENSOR_PATH=cpu: " + cpu->about.why, true};
        if (as_good > 1 && cpu->about.rank != 4) {
            c->why += ", the first of " + std::to_string(as_good) +
                      " as good (one for each package, or die)";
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

// A name given by hand: a path that leads to a numbered sysfs entry, and a
// form, are built as the best lasting name of the sensor they find.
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
    if (path && !is_numbered_path(resolved.c_str())) {
        c->name = starts_with(resolved, "/sys/") ? resolved : setting;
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
        return EXIT_SUCCESS; // checked with what it stands for today
    }
    string unreadable;
    const string problem = temperature_problem(resolved, &unreadable);
    const lasting_name name = lasting_name_of(resolved);
    if (!problem.empty() || name.name.empty()) {
        return stop("SENSOR_PATH=" + setting + " " +
                    (problem.empty() ? "has no name that lasts across reboots: " + name.problem
                                     : problem + " (" + describe(resolved).words + ")") +
                    ".  " + advice(sensors));
    }
    const size_t form = form_length(setting.c_str());
    c->name = name.name;
    if (name.name.compare(0, form_length(name.name.c_str()), setting, 0, form) != 0) {
        c->why = "built as " + name.name + ", since " + setting +
                 (path ? " is numbered, and its number can pass to another sensor at any boot"
                       : " names it by type or name alone, and a twin in its place would be read");
    }
    return EXIT_SUCCESS;
}

// What a run of the name reads after a reboot, for the manual page and the
// package.
string after_boot(const string &name) {
    const sensor_kind kind = kind_of(name.c_str());
    const string label = label_of(name.c_str());
    if (kind == sensor_kind::file) {
        return name == default_sensor ? "thermal zone 7 by its number, whichever sensor the "
                                        "kernel gives that number at a boot"
                                      : "the file as it is named, which can go missing, but not "
                                        "pass to another sensor";
    }
    return (kind == sensor_kind::zone_type   ? "the one thermal zone of its type"
            : kind == sensor_kind::chip_name ? "the input of the one hwmon chip it names"
                                             : "the input of the one chip in its device's folder") +
           (label.empty() ? "" : ", whose label still says " + label) +
           ", whatever numbers the kernel gives it.  Where there is none, or more than one, it "
           "fails, naming them" +
           (kind == sensor_kind::device ? "" : ".  A twin in its place after a boot is read");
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
    const description about = describe(today);
    const string shown = starts_with(today, "/sys/") ? class_path(today) : c.name;
    string status = "zone-temp: reads " + c.name;
    string unreadable;
    string problem;
    if (!today.empty()) {
        problem = temperature_problem(today, &unreadable);
    }
    if (today.empty()) {
        warn("zone-temp builds for " + c.name + ", which is not on this machine (" + why +
             "): a run here reports it missing.  " + advice(sensors));
    } else if (!problem.empty()) {
        return stop((setting.empty() ? c.name : "SENSOR_PATH=" + setting) + " " + problem + " (" +
                    about.words + ").  " + advice(sensors));
    } else {
        status += " (" + (shown == c.name ? "" : "today " + shown + ": ") + about.words +
                  (about.rank > 0 ? ", likely the CPU" : "") + ")";
    }
    if (!unreadable.empty()) {
        warn("The sensor file " + shown + " cannot be read now: " + unreadable +
             ".  zone-temp builds for it all the same, and reports that reason whenever a run "
             "cannot read it.");
    }
    status += c.why.empty() ? "" : ", " + c.why;
    const machine_sensor *cpu = best_cpu(sensors);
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
    const char *what = is_zone_temp(leads_to) || kind == sensor_kind::zone_type ? "thermal_zone"
                       : is_chip_input(leads_to) || kind != sensor_kind::file   ? "hwmon_sensor"
                                                                                : "sensor_file";
    const std::pair<const char *, string> answers[] = {{"status", status},
                                                       {"today", today.empty() ? "" : shown},
                                                       {"name", c.name},
                                                       {"picked", c.picked ? "cpu" : ""},
                                                       {"kind", what},
                                                       {"cpu", about.rank > 0 ? "yes" : "no"},
                                                       {"after", after_boot(c.name)}};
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
