// SPDX-License-Identifier: MIT
// zone-temp-sensors: configure's helper.  Decides which sensor a native
// build reads, from SENSOR_PATH and the machine's sensors, with the code
// that a run uses to find it.
//
//   zone-temp-sensors ROOT SETTING PICKED OUT
//
// ROOT is the folder that stands for / ("/" for this machine), SETTING the
// value of SENSOR_PATH, PICKED the form an earlier configure picked for
// `cpu` (or ""), OUT a folder for the answers, one file each:
//   form    the sensor to build in: a lasting form, or a path as written
//   label   the label its chip's input has ("" for any other)
//   cpu     yes where it is known to be the CPU's, else no
//   picked  the form picked for `cpu` now, or ""
//   today   the file it stands for today, or ""
//   status  what configure says it reads, and why
//   warning1, warning2, ...  warnings
//   error   why configure stops (the helper then exits with status 1)
// Nothing here is compiled into the command: configure writes what it
// builds in as escaped data.

#include "lookup.h"
#include "reading.h"
#include "sensors.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char default_sensor[] = "/sys/class/thermal/thermal_zone7/temp";

const char lasting_forms[] =
    "a lasting form: thermal-zone:TYPE for a zone, "
    "/sys/devices/DEVICE/hwmon/hwmon*/tempN_input for a chip of a device, "
    "or hwmon-chip:NAME/tempN_input for a chip with no lasting device folder";

std::string out_folder;
int warnings = 0;

bool write_answer(const std::string &name, const std::string &text) {
    FILE *file = fopen((out_folder + "/" + name).c_str(), "w");
    if (file == nullptr) {
        fprintf(stderr, "zone-temp-sensors: %s/%s: %s\n", out_folder.c_str(), name.c_str(),
                strerror(errno));
        return false;
    }
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written;
}

void warn(const std::string &text) {
    write_answer("warning" + std::to_string(++warnings), text);
}

int stop(const std::string &text) {
    write_answer("error", text);
    return EXIT_FAILURE;
}

// The machine's sensors, listed once for the pick, the advice and the
// warnings: a line each, the likely CPU sensors first, best first.
struct machine {
    std::vector<machine_sensor> sensors;
    std::string list;
    std::string cpu;      // the best likely CPU sensor's lasting form, or ""
    std::string cpu_note; // where several were as good
};

constexpr int rank_max = 7;

machine survey(const std::string &root) {
    machine m;
    m.sensors = machine_sensors(root);
    for (int pass = 1; pass <= rank_max + 1; ++pass) {
        const int rank = pass % (rank_max + 1); // 1 ... 7, then 0
        std::vector<std::string> forms;
        for (const machine_sensor &sensor : m.sensors) {
            if (sensor.rank != rank) {
                continue;
            }
            if (sensor.name.form.empty()) {
                m.list += "\n  " + sensor.path + "  (" + sensor.description +
                          "; no lasting name: " + sensor.name.problem + ")";
            } else {
                m.list += "\n  " + sensor.name.form + "  (today " + sensor.path + ": " +
                          sensor.description + ")";
                forms.push_back(sensor.name.form);
            }
        }
        if (m.cpu.empty() && rank > 0 && !forms.empty()) {
            // The first package's or core's by its device's path and input's
            // number, not by the chips' numbers of this boot.
            std::sort(forms.begin(), forms.end());
            m.cpu = forms.front();
            if (forms.size() > 1 && rank == 4) {
                m.cpu_note = "coretemp has no package sensor here, and its first core's is read";
            } else if (forms.size() > 1) {
                m.cpu_note = std::to_string(forms.size()) +
                             " sensors here are as good (one for each CPU package, or die), and "
                             "the first is read";
            }
        }
    }
    return m;
}

std::string advice(const machine &m) {
    if (m.sensors.empty()) {
        return "This machine has no thermal zone and no hwmon temperature input.";
    }
    if (m.cpu.empty()) {
        return "This machine's sensors, in forms that last across reboots, none of them known to "
               "be the CPU's:" +
               m.list + "\nTo build for one of them, name it in SENSOR_PATH.";
    }
    return "This machine's sensors, in forms that last across reboots, the likely CPU sensors "
           "first:" +
           m.list +
           "\nTo build for one of them, name it in SENSOR_PATH, for instance:\n  cmake -B build "
           "'-DSENSOR_PATH=" +
           m.cpu + "'";
}

// The temperature file beside a zone's folder or type, or a chip's name or
// label, for a SENSOR_PATH that names one of those: in the folder as
// written.
std::string temperature_beside(const std::string &root, const std::string &path) {
    struct stat status {};
    auto is_file = [&](const std::string &candidate, mode_t type) {
        return stat((root + resolve_path(root, candidate)).c_str(), &status) == 0 &&
               (status.st_mode & S_IFMT) == type;
    };
    const bool folder = is_file(path, S_IFDIR);
    const std::string dir = folder ? path : path.substr(0, path.rfind('/'));
    const std::string name = path.substr(path.rfind('/') + 1);
    std::vector<std::string> candidates;
    if (folder || name == "type") {
        candidates.push_back(dir + "/temp");
    }
    if (name.size() > 6 && name.compare(name.size() - 6, 6, "_label") == 0) {
        candidates.push_back(dir + "/" + name.substr(0, name.size() - 6) + "_input");
    }
    if (folder || name == "name") {
        for (int n = 1; n <= 64; ++n) {
            candidates.push_back(dir + "/temp" + std::to_string(n) + "_input");
        }
    }
    for (const std::string &candidate : candidates) {
        if (is_file(candidate, S_IFREG)) {
            return candidate;
        }
    }
    return "";
}

// Stops where PATH holds no temperature; sets `unreadable` where it cannot
// be read now.
bool holds_temperature(const std::string &root, const machine &m, const std::string &path,
                       std::string *unreadable) {
    const std::string resolved = resolve_path(root, path);
    const std::string problem = temperature_problem(root, resolved, unreadable);
    if (problem.empty()) {
        return true;
    }
    int rank = 0;
    std::string beside = temperature_beside(root, path);
    if (!beside.empty()) {
        beside = "  The temperature beside it: -DSENSOR_PATH=" + beside + ".";
    }
    stop("SENSOR_PATH=" + path + " " + problem + " (" + describe_sensor(root, resolved, &rank) +
         ")." + beside + "  " + advice(m));
    return false;
}

// The file a form stands for today, through the code a run uses; "" where
// there is none, and `several` where there is more than one.
std::string file_today(const std::string &root, const std::string &form, const std::string &label,
                       std::string *several) {
    const sensor_name sensor{form.c_str(), label.c_str(), root.c_str()};
    char path[PATH_MAX];
    char why[320];
    const char *reason = locate_sensor(sensor, path, why, sizeof why);
    if (reason != nullptr) {
        if (strncmp(reason, "more than one", 13) == 0) {
            *several = reason;
        }
        return "";
    }
    const std::string found = path + root.size();
    struct stat status {};
    return stat(path, &status) == 0 ? resolve_path(root, found) : "";
}

// Whether a path, its "//", "." and ".." taken as written, lies under /sys.
bool spelled_under_sys(const std::string &path) {
    std::vector<std::string> names;
    for (size_t at = 0; at < path.size();) {
        size_t end = std::min(path.find('/', at), path.size());
        const std::string name = path.substr(at, end - at);
        if (name == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        at = end + 1;
    }
    return names.size() > 1 && names.front() == "sys";
}

struct choice {
    std::string form;
    std::string label;
    std::string why;
    bool picked = false;
    bool cpu = false;
};

// SENSOR_PATH=cpu: the best likely CPU sensor, or zone 7 as it is today.
int pick_cpu(const std::string &root, const machine &m, choice *c) {
    c->picked = true;
    if (!m.cpu.empty()) {
        c->form = m.cpu;
        c->cpu = true;
        c->why = "picked by configure for SENSOR_PATH=cpu as the best likely CPU sensor";
        if (!m.cpu_note.empty()) {
            c->why += " (" + m.cpu_note + ")";
        }
        const auto best =
            std::find_if(m.sensors.begin(), m.sensors.end(),
                         [&](const machine_sensor &sensor) { return sensor.name.form == m.cpu; });
        c->label = best->name.label;
        if (!best->name.caveat.empty()) {
            warn("SENSOR_PATH=cpu is built as " + m.cpu + ", and " + best->name.caveat + ".");
        }
    } else if (struct stat status{}; stat((root + default_sensor).c_str(), &status) == 0) {
        const lasting_name name = lasting_name_of(root, resolve_path(root, default_sensor));
        if (name.form.empty()) {
            return stop("SENSOR_PATH=cpu: configure finds no likely CPU sensor here, and thermal "
                        "zone 7 has no lasting name: " +
                        name.problem + ".  " + advice(m));
        }
        c->form = name.form;
        c->label = name.label;
        c->why = "taken by configure for SENSOR_PATH=cpu as thermal zone 7 is today, since no "
                 "sensor here is known to be the CPU's";
        if (!name.caveat.empty()) {
            warn("SENSOR_PATH=cpu is built as " + name.form + ", and " + name.caveat + ".");
        }
    } else {
        return stop("SENSOR_PATH=cpu: configure finds no likely CPU sensor here, and no thermal "
                    "zone 7.  " +
                    advice(m));
    }
    c->why += ": this build is for this machine";
    return EXIT_SUCCESS;
}

// A path under /sys: built as the lasting name of where it leads.
int choose_sys_path(const std::string &root, const machine &m, const std::string &setting,
                    choice *c) {
    const std::string resolved = resolve_path(root, setting);
    const bool numbered = is_numbered(resolved);
    struct stat status {};
    if (stat((root + resolved).c_str(), &status) != 0) {
        if (numbered) {
            return stop("SENSOR_PATH=" + setting +
                        " does not exist on this machine, and its number could name another "
                        "sensor after any boot: configure cannot tell which sensor it is meant to "
                        "be.  Name it in " +
                        lasting_forms +
                        ", or configure without SENSOR_PATH for thermal zone 7 by its number.  " +
                        advice(m));
        }
        c->form = resolved;
        return EXIT_SUCCESS;
    }
    std::string unreadable;
    if (!holds_temperature(root, m, setting, &unreadable)) {
        return EXIT_FAILURE;
    }
    const lasting_name name = lasting_name_of(root, resolved);
    if (name.form.empty()) {
        return stop("SENSOR_PATH=" + setting +
                    " is numbered, and has no lasting name: " + name.problem + ".  " + advice(m));
    }
    c->form = name.form;
    c->label = name.label;
    if (name.form != setting) {
        c->why = "built as " + name.form + ", since " + setting +
                 (numbered ? " is numbered and its number can pass to another sensor at any boot"
                           : " leads there");
    }
    if (!name.caveat.empty()) {
        warn("SENSOR_PATH=" + setting + " is built as " + name.form + ", and " + name.caveat + ".");
    }
    return EXIT_SUCCESS;
}

// A form by type or name alone, or a device's: built by the device the
// sensor it stands for today belongs to, where that lasts.
int choose_form(const std::string &root, const std::string &setting, choice *c) {
    c->form = setting;
    std::string several;
    const std::string today = file_today(root, setting, "", &several);
    if (today.empty()) {
        return EXIT_SUCCESS;
    }
    const lasting_name name = lasting_name_of(root, today);
    if (name.form.empty() || kind_of(setting.c_str()) == sensor_kind::device) {
        return EXIT_SUCCESS;
    }
    if (name.form != setting) {
        c->form = name.form;
        c->why = "built as " + name.form + ", since " + setting + " names it by " +
                 (kind_of(setting.c_str()) == sensor_kind::zone_type ? "type" : "name") +
                 " alone, and a twin in its place would be read";
        return EXIT_SUCCESS;
    }
    c->label = name.label;
    if (!name.caveat.empty()) {
        warn("SENSOR_PATH=" + setting + ": " + name.caveat + ".");
    }
    return EXIT_SUCCESS;
}

int choose(const std::string &root, const machine &m, const std::string &setting,
           const std::string &picked, choice *c) {
    if (setting.empty()) {
        c->form = default_sensor;
        c->why = "the default: thermal zone 7 by its number";
        return EXIT_SUCCESS;
    }
    if (setting == "cpu") {
        return pick_cpu(root, m, c);
    }
    if (const char *problem = form_problem(setting.c_str())) {
        return stop("SENSOR_PATH is '" + setting + "': " + problem +
                    ".  Name the sensor file from /, or by what lasts, for instance "
                    "-DSENSOR_PATH=thermal-zone:x86_pkg_temp, or give -DSENSOR_PATH=cpu to pick "
                    "this machine's CPU sensor");
    }
    if (setting == picked) {
        c->form = setting;
        c->picked = true;
        c->why = "picked by an earlier configure for SENSOR_PATH=cpu: this build is for this "
                 "machine";
        return EXIT_SUCCESS;
    }
    if (kind_of(setting.c_str()) != sensor_kind::file) {
        return choose_form(root, setting, c);
    }
    // Outside /sys a path is read as written: a link there may be the
    // user's own lasting name for a sensor.
    if (!spelled_under_sys(setting)) {
        c->form = setting;
        return EXIT_SUCCESS;
    }
    return choose_sys_path(root, m, setting, c);
}

// What the chosen form stands for today, checked as a run would read it.
int check_today(const std::string &root, const machine &m, choice *c) {
    std::string several;
    std::string today = file_today(root, c->form, c->label, &several);
    // A chip by name keeps the label its input has here, and a run checks it.
    if (kind_of(c->form.c_str()) == sensor_kind::chip_name && c->label.empty() && !today.empty()) {
        read_first_line(root, today.substr(0, today.size() - 6) + "_label", &c->label);
        today = file_today(root, c->form, c->label, &several);
    }
    if (!several.empty()) {
        return stop("SENSOR_PATH=" + c->form + " stands for more than one sensor here, and a run " +
                    "will refuse it: " + several + ".  " + advice(m));
    }
    if (today.empty()) {
        warn("zone-temp builds for " + c->form +
             ", which is not on this machine: it reports it missing when run here.  " + advice(m));
        return EXIT_SUCCESS;
    }
    std::string unreadable;
    const std::string shown = class_path_of(root, today);
    if (!holds_temperature(root, m, shown, &unreadable)) {
        return EXIT_FAILURE;
    }
    int rank = 0;
    std::string description = describe_sensor(root, today, &rank);
    c->cpu = c->cpu || rank > 0;
    if (shown != c->form) {
        description = "today " + shown + ": " + description;
    }
    write_answer("today", shown);
    write_answer("status", "zone-temp: reads " + c->form + " (" + description + ")" +
                               (c->why.empty() ? "" : ", " + c->why));
    if (!unreadable.empty()) {
        const bool file = kind_of(c->form.c_str()) == sensor_kind::file;
        warn("The sensor file " + (file ? c->form : shown) + " cannot be read now: " + unreadable +
             ".  zone-temp builds for it all the same, and reports that reason whenever a run "
             "cannot read it.");
    }
    if (rank == 0 && !m.cpu.empty()) {
        warn(c->form + " (" + description +
             ") is not known to be the CPU's, and this machine has a likely CPU sensor: " + m.cpu +
             ".  To build for that one:\n  cmake -B build '-DSENSOR_PATH=" + m.cpu + "'");
    }
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: zone-temp-sensors ROOT SETTING PICKED OUT\n");
        return 2;
    }
    const std::string root = strcmp(argv[1], "/") == 0 ? "" : argv[1];
    out_folder = argv[4];
    const machine m = survey(root);
    choice c;
    if (choose(root, m, argv[2], argv[3], &c) != EXIT_SUCCESS ||
        check_today(root, m, &c) != EXIT_SUCCESS) {
        return EXIT_FAILURE;
    }
    const bool written = write_answer("form", c.form) && write_answer("label", c.label) &&
                         write_answer("cpu", c.cpu ? "yes" : "no") &&
                         write_answer("picked", c.picked ? c.form : "");
    return written ? EXIT_SUCCESS : EXIT_FAILURE;
}
